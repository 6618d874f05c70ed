// Writes the seed corpora in fuzz/corpus/<target>/, one file per case, in the input layout
// each target reads (see the comment at the top of each fuzz_*.cpp). Seeds are the
// documented cases of each function; libFuzzer grows the corpus from them.
//   c++ -std=c++20 -I src fuzz/make_seeds.cpp -o build/make_seeds && build/make_seeds fuzz/corpus
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "base/extended.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// Packs a value into ten bytes, low byte first: the 64-bit significand, then the sign and exponent
// as one 16-bit word. Shifting fixes the order whatever the host's, and keeps any padding of a
// long double out of the seed. 1.0L gives seven 00 bytes, then 80 FF 3F.
Bytes Ext(long double v) {
  const fit::ExtendedBits b = fit::ExtendedBits::Of(v);
  Bytes s;
  for (int i = 0; i < 8; ++i) s += static_cast<char>(b.Significand >> (8 * i));
  const std::uint16_t top = static_cast<std::uint16_t>((b.Sign ? 0x8000 : 0) | b.ExponentField);
  s += static_cast<char>(top & 0xFF);
  s += static_cast<char>(top >> 8);
  return s;
}

// Low byte first; bits above the sixteenth are dropped. 659 is 0x0293 and gives 93 02.
Bytes U16(unsigned v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Files are named by position, so a case inserted in the middle renumbers those after it. A file
// of the same name is replaced, but leftovers with higher numbers from a longer list stay.
void Write(const fs::path& dir, const std::vector<Bytes>& seeds) {
  fs::create_directories(dir);
  int i = 0;
  for (const Bytes& s : seeds) {
    char name[16];
    // Two digits are only the minimum width: index 100 gives "seed100", and the buffer holds even
    // the longest 32-bit int with its NUL.
    std::snprintf(name, sizeof name, "seed%02d", i++);
    std::ofstream(dir / name, std::ios::binary) << s;
  }
}

// Separator choices of FuzzInput::Separator.
const Bytes kDot{'\0'}, kComma{'\1'}, kBlank{'\2'};

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the corpus root, is accepted; otherwise nothing is written.
  if (argc != 2) return 2;
  const fs::path root = argv[1];

  std::vector<Bytes> parse;
  // Three bytes go before each text: the decimal separator, the thousands separator and the flags.
  // Adding the char '\0' appends a real zero byte, where the literal "\0" would append nothing, so
  // the empty text still makes a three-byte file.
  for (const char* t : {" 5 ",
                        "5.",
                        ".5",
                        "1e5",
                        "1E",
                        "1E+",
                        ".",
                        "+.",
                        "-.",
                        "-0",
                        "1E-4999",
                        "1E0500",
                        "",
                        "   ",
                        "+",
                        "-",
                        "E5",
                        "\t5",
                        "1 2",
                        "- 5",
                        "1E 5",
                        "+-5",
                        "1.5.2",
                        "1E3.5",
                        "1,5",
                        "1E5000",
                        "1E4999",
                        "1.2E4932",
                        "2.1",
                        "1E300",
                        "0.1E301",
                        "5877666957641366.145",
                        "18446744073709551615",
                        "1.18973149535723176502E4932",
                        "3.6E-4951",
                        "1E-5120"})
    parse.push_back(kDot + kComma + '\0' + t);
  parse.push_back(kDot + kComma + '\x1F' + "123.456");  // flags set before
  // The literal is split because "\01" would be read as a single octal escape, and the length 4 is
  // given because construction from a plain C string would stop at the NUL.
  parse.push_back(kDot + kComma + '\0' +
                  Bytes("5\0"
                        "1x",
                        4));                      // NUL ends the text
  parse.push_back(kComma + kDot + '\0' + "1,5");  // decimal comma
  // The text is split after \xAB because a hex escape takes in every hex digit that follows, here
  // the 2 and the 5.
  parse.push_back(Bytes(1, '\6') + kBlank + '\0' +
                  "3\xD9\xAB"
                  "25");  // U+066B
  parse.push_back(kDot + kComma + '\0' + Bytes(400, '9') + "." + Bytes(400, '1'));
  // This is 1E-5201 spelled without an exponent, smaller than the least positive extended value,
  // about 3.6E-4951.
  parse.push_back(kDot + kComma + '\0' + "0." + Bytes(5200, '0') + "1");
  Write(root / "parse_real", parse);

  std::vector<Bytes> format;
  const long double inf = std::numeric_limits<long double>::infinity();
  // Each row becomes one seed that carries both values. 0x1p-16445L is the smallest positive x87
  // extended value. The L suffix matters: without it 0.35 would first be rounded to double.
  const long double values[][2] = {
      {0.25L, -0.25L},
      {2.25L, 3.75L},
      {0.35L, 0.45L},
      {1.45L, 0.95L},
      {9.95L, -0.04L},
      {-0.05L, 2.18L},
      {-0.34L, 0.125L},
      {0.99995L, 0.99461L},
      {-0.99461L, -0.00004L},
      {0.0L, -0.0L},
      {0x1p-16445L, -0x1p-16400L},
      {123456789012345678.0L, 999999999999999999.5L},
      {1e20L, 1.5e20L},
      {inf, -inf},
      {std::nanl(""), 5877666957641366.145L},
      {std::numeric_limits<long double>::max(), -std::numeric_limits<long double>::max()},
      {std::numeric_limits<long double>::min(), 1e-4940L},
  };
  int n = 0;
  for (const auto& v : values) {
    ++n;
    // The row number varies the other fields, so that the seeds differ in more than their values.
    // Row 3 gets first byte 3, then after the values '\6', 3, 3000 as B8 0B, and 0x8000 as 00 80;
    // rows not divisible by 3 get 0 in that last field.
    format.push_back(Bytes(1, static_cast<char>(n % 4)) + Ext(v[0]) + Ext(v[1]) + '\6' +
                     static_cast<char>(n % 20) + U16(n * 1000) + U16(n % 3 ? 0 : 0x8000) + "1 x");
  }
  // Patterns no arithmetic makes: an unnormal, a pseudo-denormal, a pseudo-infinity.
  auto raw = [](std::uint16_t top, std::uint64_t sig) {
    // Same byte order as Ext, but built from the bits themselves, so no long double has to hold
    // the pattern on the way.
    Bytes s;
    for (int i = 0; i < 8; ++i) s += static_cast<char>(sig >> (8 * i));
    return s + U16(top);
  };
  format.push_back(kDot + raw(0x3FFF, 0x4000000000000000) + raw(0x0000, 0x8000000000000001) + '\6' +
                   '\1' + U16(0) + U16(0) + "abc");
  // The second value, with the sign and the top two significand bits set under the highest
  // exponent, is a negative quiet NaN.
  format.push_back(kDot + raw(0x7FFF, 0x0000000000000001) + raw(0xFFFF, 0xC000000000000000) + '\6' +
                   '\4' + U16(0) + U16(0) + "");
  Write(root / "format_text", format);

  std::vector<Bytes> lines;
  for (const char* t :
       {"1.0,   2.1", "3 4 5", "", "   ", "1,234,567 8", "abc 5", "1\t2", ",", "1E300 2", "1 1E300",
        "Err. x 1", "   1.0,   2.1", "1.23 4.56", "1 , 2", "1 ,2", "7", "1 y", "\x01\x02 5 6\x1F"})
    lines.push_back(kDot + kComma + '\0' + t);
  lines.push_back(kDot + kBlank + '\0' + "12 34");          // the blank as thousands separator
  lines.push_back(kComma + kDot + '\0' + "   1,0,   2,1");  // decimal comma, normal form
  lines.push_back(kDot + kComma + '\5' + "1 2 3 4");
  Write(root / "line_reader", lines);

  // The reading rule's two implementations: separator choices of FuzzInput::Separator
  // (0 ".", 1 ",", 2 " ", 6 U+066B, 8 "e", 11 "-", 12 "0", 14 tab), a start byte, the text.
  std::vector<Bytes> reading;
  for (const char* t :
       {"-123.456", "1.0,", "   1.0,   2.1", "12.5 x", "-.", ".", "+.", "5 ", " 5", "1e5", "0.000",
        "1234567890123456789", "12345678901234567890", "9999999999999999999 1",
        ".0000000000000000001", "1,234,567 8", "1E300", "-0", "7\t8 9"})
    reading.push_back(kDot + kComma + '\0' + t);
  // The escapes are octal, so "\10" is choice 8 and "\16" is choice 14. The explicit length 2
  // keeps pairs that contain a NUL, such as "\1\0", whole. Ten pairs with six texts each add 60
  // seeds.
  for (const char* pair :
       {"\1\0", "\10\1", "\13\1", "\14\1", "\16\1", "\0\2", "\2\1", "\0\14", "\6\0", "\0\13"})
    for (const char* t : {"-1e5.5", "1.5 2", "--5", "1-5e2", "5 -3", "1\t5 2"})
      reading.push_back(Bytes(pair, 2) + '\3' + t);
  Write(root / "reading", reading);

  // The whole exit, twice: the separators, then the area's lines.
  std::vector<Bytes> area;
  for (const char* t :
       {"1.24 2.26\n2.31 4.45\n3.37 6.04\n4.46 8.93", "1.0 2.1\n   1.0,   2.1\n1 2 3",
        "-0 5\n1e-4940 1\n-1.144E-37 2", "12345678901234567890123 1\n1,234.5 6",
        "1.00000000000000000000E300 5\n5 1E299\n-1.00000000000000000000E300 3",
        "x 1\n1 y\nErr. x 1\n7\n\n  \t", "0 0\n-0.0 -0.0\n3e2 -0 ,, .5"})
    area.push_back(kDot + kComma + t);
  area.push_back(kComma + kDot + "1,5 2\n1.234,5 -100\n-0,0 1,25");
  // U+202F groups the digits of 1 234,5. The literal is split so that \xAF does not take in the
  // digits after it.
  area.push_back(kComma + Bytes{'\5'} +
                 "1,5 2\n1\xE2\x80\xAF"
                 "234,5 -100\n1,25 0,1");
  Write(root / "data_area", area);

  std::vector<Bytes> fits;
  // Two 16-bit numbers, then 20 bytes per point, X before Y: five points make 104 bytes, and an
  // empty list leaves the four-byte head alone.
  auto points = [](unsigned w, unsigned h, std::vector<std::pair<long double, long double>> p) {
    Bytes s = U16(w) + U16(h);
    for (const auto& [x, y] : p) s += Ext(x) + Ext(y);
    return s;
  };
  fits.push_back(points(659, 271, {{1, 2.1L}, {2, 3.9L}, {3, 6.1L}, {4, 7.9L}, {5, 11.0L}}));
  fits.push_back(points(659, 271, {{0, 0}, {1, 1}}));
  fits.push_back(points(659, 271, {{0, 3}, {1, 1}, {2, -1}}));
  fits.push_back(points(659, 271, {}));
  fits.push_back(points(659, 271, {{4, 4}}));
  fits.push_back(points(659, 271, {{0, 2}, {1, 2}, {2, 2}}));
  // Y is constant as in the seed before, but 0.1L has no exact binary form, so sums of it can
  // round where sums of 2 are exact.
  fits.push_back(points(659, 271, {{0, 0.1L}, {1, 0.1L}, {2, 0.1L}, {3, 0.1L}, {4, 0.1L}}));
  // The two X differ by 2^-40. Squaring the second gives 1 + 2^-39 + 2^-80, whose last term does
  // not fit in 64 significand bits.
  fits.push_back(points(659, 271, {{1, 5}, {1 + 0x1p-40L, 6}}));
  fits.push_back(points(659, 271, {{0.1L, 1}, {0.1L, 2}, {0.1L, 3}}));
  fits.push_back(points(
      659, 271,
      {{0, 0.1L}, {1, 0.1L}, {2, 0.1L}, {3, 0.1L}, {4, 0.1L}, {5, 0.1L}, {6, 0.1L}, {7, 0.1L}}));
  // Squaring these X overflows: 1e8000 is far above the largest extended value, about 1.19e4932.
  fits.push_back(points(659, 271, {{1e4000L, 1}, {2e4000L, 2}}));
  // The squares span 1e-18 to 9e18, so the smallest vanishes when added to the largest.
  fits.push_back(points(659, 271, {{-1e9L, 0}, {1e-9L, 1}, {3e9L, 2}}));
  fits.push_back(points(659, 271, {{0, 0}, {1e-30L, 1e30L}}));
  fits.push_back(points(1, 1, {{1, 1}, {2, 3}}));
  fits.push_back(points(0, 0, {{1, 1}, {2, 3}}));
  Write(root / "fit", fits);

  // Options byte, cut byte, then the file (fuzz_data_file.cpp).
  std::vector<Bytes> files;
  // The length 5 in one entry keeps its trailing NUL in the seed. The byte order marks are split
  // from the digits after them, which the hex escape would otherwise absorb; octal escapes such as
  // \033 end after three digits and need no split.
  for (const auto& [options, file] : std::vector<std::pair<char, Bytes>>{
           {0, "x,y\n0.5,0.071\n1,0.128\n"},
           {0, "1\t2\n# note\n\n3 4 # inline\n"},
           {1, "x;y\r\n1;2,5\r\n3;4,25"},
           {6, "t,x,y\n0,1,2\n1,2,3\n"},
           {4, "1 2 3\n4 5\n6 7 8\n"},
           {0, "1 2\nfoo bar\n3\n1 1E300\n"},
           {0,
            "\xEF\xBB\xBF"
            "1 2\n\xEF\xBB\xBF"
            "3 4\n"},
           {0, Bytes("1 2\n\0", 5)},
           {0, "x\033]0;t\007 1\n1 2\n"},
       })
    files.push_back(Bytes(1, options) + '\x80' + file);
  Write(root / "data_file", files);
  return 0;
}
