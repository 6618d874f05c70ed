/*
 * Adds, compares and converts exact fixed-point sums held as 64-bit words with a pending carry
 * count beside each. Adding and merging leave the counts pending; readers go through Carried,
 * which folds them into one two's complement number. Value splits that number into sign, magnitude
 * and exponent, and ToText writes its text from there. FromText goes the other way, setting the
 * words directly and leaving the counts zero. The fit sums at the end apply these steps to a count
 * and five sums.
 */
#include "core/exact_sums.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "base/plain_decimal.h"

namespace fit {

namespace {

// Every sum of up to 2^64 products of three extended reals lies below 2^kHighestExponent;
// a text beyond it is not one of a sum.
constexpr std::int64_t kHighestExponent = 3 * 16384 + 64;
// In numbers, 64·1541 - 1 = 98623 exceeds 49216 + 49335 = 98551, so no magnitude reaches word 1541
// and its top bit can be read as the sign.
static_assert(64 * (ExactSum::kWords - 1) - 1 > kHighestExponent - ExactSum::kLowestExponent,
              "the top word holds only the sign of any sum");
// 16320 is the exponent of the largest finite value, 16383 - 63. Its triple product starts in word
// (48960 + 49335) / 64 = 1535, fills words up to 1538 and counts its carry at 1539.
static_assert((3 * 16320 - ExactSum::kLowestExponent) / 64 + 5 <= ExactSum::kWords - 1,
              "the largest three-term product and its carry land below the top word");

// Two's complement negation over all words.
void Negate(std::uint64_t* w) {
  unsigned char carry = 1;
  for (int i = 0; i < ExactSum::kWords; ++i)
    carry = _addcarry_u64(carry, ~w[i], 0, reinterpret_cast<unsigned long long*>(&w[i]));
}

const char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

ExactSum::ExactSum() : store_(new std::uint64_t[2 * kWords]()) {}

// The array can start uninitialised because memcpy fills both halves, words and counts. The source
// must still own its storage, which a moved-from sum does not.
ExactSum::ExactSum(const ExactSum& other) : store_(new std::uint64_t[2 * kWords]) {
  std::memcpy(store_.get(), other.store_.get(), sizeof(std::uint64_t) * 2 * kWords);
}

ExactSum& ExactSum::operator=(const ExactSum& other) {
  if (this != &other) {
    // A moved-from sum has no array; this makes it assignable again.
    if (!store_) store_.reset(new std::uint64_t[2 * kWords]);
    std::memcpy(store_.get(), other.store_.get(), sizeof(std::uint64_t) * 2 * kWords);
  }
  return *this;
}

// Works on a copy, from the lowest word up, so the sum keeps its own words and pending counts.
std::vector<std::uint64_t> ExactSum::Carried() const {
  std::vector<std::uint64_t> w(Words(), Words() + kWords);
  const std::uint64_t* count = Carries();
  __int128 carry = 0;
  for (int i = 0; i < kWords - 1; ++i) {
    // A word 0 with count -1 gives t = -1, which leaves all ones in the word and passes -1 to the
    // next one up.
    const __int128 t = static_cast<__int128>(w[i]) + static_cast<std::int64_t>(count[i]) + carry;
    w[i] = static_cast<std::uint64_t>(t);
    carry = t >> 64;  // arithmetic: the floor, also for a negative count
  }
  w[kWords - 1] += count[kWords - 1] + static_cast<std::uint64_t>(carry);
  return w;
}

// For 1·1·1 each significand is 2^63 with exponent -63, so pos = 49146, word = 767 and shift = 58.
// The product's top word, 2^61, moves to bit 55 of word 770, which is position 49335 and weighs
// 2^0.
void ExactSum::AddProduct(const ExactTerm& a, const ExactTerm& b, const ExactTerm& c) {
  const int pos = a.Exponent + b.Exponent + c.Exponent - kLowestExponent;
  const int word = pos >> 6;
  const unsigned shift = static_cast<unsigned>(pos & 63);
  const unsigned __int128 ab = static_cast<unsigned __int128>(a.Mantissa) * b.Mantissa;
  const unsigned __int128 low =
      static_cast<unsigned __int128>(static_cast<std::uint64_t>(ab)) * c.Mantissa;
  const unsigned __int128 high =
      static_cast<unsigned __int128>(static_cast<std::uint64_t>(ab >> 64)) * c.Mantissa;
  // The 192-bit product as three words, then shifted by up to 63 bits into four.
  const unsigned __int128 mid = (low >> 64) + static_cast<std::uint64_t>(high);
  const std::uint64_t w0 = static_cast<std::uint64_t>(low);
  const std::uint64_t w1 = static_cast<std::uint64_t>(mid);
  // This cannot overflow, since three 64-bit factors stay below 2^192.
  const std::uint64_t w2 =
      static_cast<std::uint64_t>(mid >> 64) + static_cast<std::uint64_t>(high >> 64);
  // Shifting by 1 and then by back avoids a shift by 64 when shift is 0, which C++ leaves
  // undefined.
  const unsigned back = 63 - shift;
  exact_detail::AddWords(Words() + word, Carries() + word + 4, w0 << shift,
                         (w1 << shift) | ((w0 >> 1) >> back), (w2 << shift) | ((w1 >> 1) >> back),
                         (w2 >> 1) >> back,
                         -static_cast<std::uint64_t>(a.Negative ^ b.Negative ^ c.Negative));
}

// Words and counts are added separately, without folding either side first; Carried gives the
// right total later because each count keeps the weight of its word.
void ExactSum::Merge(const ExactSum& other) {
  std::uint64_t* w = Words();
  const std::uint64_t* add = other.Words();
  // One add with carry over all words, the top one's carry out dropped: two's complement.
  unsigned char carry = 0;
  for (int i = 0; i < kWords; ++i)
    carry = _addcarry_u64(carry, w[i], add[i], reinterpret_cast<unsigned long long*>(&w[i]));
  std::uint64_t* count = Carries();
  const std::uint64_t* addCount = other.Carries();
  for (int i = 0; i < kWords; ++i) count[i] += addCount[i];
}

int ExactSum::Sign() const {
  const std::vector<std::uint64_t> w = Carried();
  // The sign has to be tested first, as a negative sum has non-zero words too.
  if (static_cast<std::int64_t>(w[kWords - 1]) < 0) return -1;
  return std::any_of(w.begin(), w.end(), [](std::uint64_t v) { return v != 0; }) ? 1 : 0;
}

// Compares folded words, because equal sums may divide their value differently between words and
// counts.
bool operator==(const ExactSum& a, const ExactSum& b) {
  return a.Carried() == b.Carried();
}

ExactBinary ExactSum::Value() const {
  std::vector<std::uint64_t> w = Carried();
  ExactBinary value;
  if (static_cast<std::int64_t>(w[kWords - 1]) < 0) {
    value.Negative = true;
    Negate(w.data());
  }
  std::vector<std::uint32_t> words;
  words.reserve(2 * w.size());
  for (std::uint64_t v : w) {
    words.push_back(static_cast<std::uint32_t>(v));
    words.push_back(static_cast<std::uint32_t>(v >> 32));
  }
  std::size_t lowest = 0;
  while (lowest < words.size() && words[lowest] == 0) ++lowest;
  if (lowest == words.size()) return ExactBinary{};
  std::size_t end = words.size();
  while (words[end - 1] == 0) --end;
  value.Words.assign(words.begin() + static_cast<std::ptrdiff_t>(lowest),
                     words.begin() + static_cast<std::ptrdiff_t>(end));
  // The skipped zero words go into the exponent. The value 1 is bit 23 of 32-bit word 1541, so
  // Words is {2^23} and Exponent is -49335 + 49312 = -23.
  value.Exponent = kLowestExponent + 32 * static_cast<std::int64_t>(lowest);
  return value;
}

std::string ExactSum::ToText() const {
  const ExactBinary v = Value();
  if (v.Words.empty()) return "0";
  // The odd integer: the words shifted right by the lowest word's trailing zero bits.
  const int zeros = __builtin_ctz(v.Words.front());
  // For the value 1, the word 2^23 has 8 leading and 23 trailing zeros, so bits = 32 - 8 - 23 = 1
  // and the text is 0x1p0.
  const std::int64_t bits =
      32 * static_cast<std::int64_t>(v.Words.size()) - __builtin_clz(v.Words.back()) - zeros;
  auto bit = [&](std::int64_t i) {  // bit i of the odd integer
    const std::int64_t at = i + zeros;
    return (v.Words[static_cast<std::size_t>(at >> 5)] >> (at & 31)) & 1u;
  };
  std::string text = v.Negative ? "-0x" : "0x";
  for (std::int64_t d = (bits + 3) / 4 - 1; d >= 0; --d) {
    unsigned digit = 0;
    for (int k = 3; k >= 0; --k) {
      const std::int64_t i = 4 * d + k;
      digit = digit << 1 | (i < bits ? bit(i) : 0u);
    }
    text += kHexDigits[digit];
  }
  text += 'p';
  text += std::to_string(v.Exponent + zeros);
  return text;
}

std::optional<ExactSum> ExactSum::FromText(std::string_view text) {
  ExactSum sum;
  if (text == "0") return sum;
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.size() < 2 || text.substr(0, 2) != "0x") return std::nullopt;
  text.remove_prefix(2);
  const std::size_t p = text.find('p');
  if (p == std::string_view::npos || p == 0) return std::nullopt;
  const std::string_view digits = text.substr(0, p);
  std::string_view exponentText = text.substr(p + 1);
  // Besides keeping the text unique, this keeps a zero digit from __builtin_clz below, whose
  // result for 0 is undefined.
  if (digits[0] == '0') return std::nullopt;
  for (char c : digits)
    if (HexValue(c) < 0) return std::nullopt;
  // An even integer is refused because its factor of two belongs in the exponent: 0x2p0 must be
  // written 0x1p1.
  if ((HexValue(digits.back()) & 1) == 0) return std::nullopt;
  bool exponentNegative = false;
  if (!exponentText.empty() && exponentText[0] == '-') {
    exponentNegative = true;
    exponentText.remove_prefix(1);
    if (exponentText == "0") return std::nullopt;
  }
  std::int64_t exponent = 0;
  if (exponentText.size() > 9 || !ParsePlainDecimal(exponentText, exponent)) return std::nullopt;
  if (exponentNegative) exponent = -exponent;
  // The integer's highest bit: its digits' bits less the leading zeros of the first.
  const int firstBits = 32 - __builtin_clz(static_cast<unsigned>(HexValue(digits[0])));
  if (digits.size() > static_cast<std::size_t>(kHighestExponent - kLowestExponent))
    return std::nullopt;
  const std::int64_t bits = 4 * static_cast<std::int64_t>(digits.size() - 1) + firstBits;
  // The lower bound keeps base from going negative, and the upper one keeps the digits below the
  // top word.
  if (exponent < kLowestExponent || exponent + bits > kHighestExponent) return std::nullopt;
  std::uint64_t* w = sum.Words();
  const std::int64_t base = exponent - kLowestExponent;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    const std::int64_t at = base + 4 * static_cast<std::int64_t>(k);
    const std::uint64_t digit = static_cast<std::uint64_t>(HexValue(digits[digits.size() - 1 - k]));
    const int shift = static_cast<int>(at & 63);
    w[at >> 6] |= digit << shift;
    // At shift 62 a digit's low two bits stay in this word and its high two go into the next.
    if (shift > 60) w[(at >> 6) + 1] |= digit >> (64 - shift);
  }
  if (negative) Negate(w);
  return sum;
}

void ExactFitSums::Merge(const ExactFitSums& other) {
  // Checked before any change, so a throw leaves the sums as they were.
  if (N > UINT64_MAX - other.N) RaiseArithError(ArithErrorKind::Overflow);
  N += other.N;
  Sx.Merge(other.Sx);
  Sy.Merge(other.Sy);
  Sxx.Merge(other.Sxx);
  Syy.Merge(other.Syy);
  Sxy.Merge(other.Sxy);
}

namespace {
constexpr std::string_view kSumsVersion = "exact-sums/1";
}

std::string ExactFitSums::ToText() const {
  std::string text(kSumsVersion);
  text += ' ';
  text += std::to_string(N);
  // This order must match targets in FromText.
  for (const ExactSum* s : {&Sx, &Sy, &Sxx, &Syy, &Sxy}) {
    text += ' ';
    text += s->ToText();
  }
  return text;
}

std::optional<ExactFitSums> ExactFitSums::FromText(std::string_view text) {
  std::string_view fields[7];
  for (int i = 0; i < 7; ++i) {
    const std::size_t blank = text.find(' ');
    // Six fields must end at a blank and the seventh must not, so a trailing blank or an eighth
    // field is refused.
    if ((blank == std::string_view::npos) != (i == 6)) return std::nullopt;
    fields[i] = text.substr(0, blank);
    if (i < 6) text.remove_prefix(blank + 1);
  }
  if (fields[0] != kSumsVersion) return std::nullopt;
  ExactFitSums sums;
  if (!ParsePlainDecimal(fields[1], sums.N)) return std::nullopt;
  ExactSum* targets[5] = {&sums.Sx, &sums.Sy, &sums.Sxx, &sums.Syy, &sums.Sxy};
  for (int i = 0; i < 5; ++i) {
    std::optional<ExactSum> s = ExactSum::FromText(fields[i + 2]);
    if (!s) return std::nullopt;
    *targets[i] = std::move(*s);
  }
  if (sums.Sxx.Sign() < 0 || sums.Syy.Sign() < 0) return std::nullopt;
  if (sums.N == 0)
    for (const ExactSum* s : targets)
      if (!s->IsZero()) return std::nullopt;
  return sums;
}

}  // namespace fit
