// Filling a text pattern: "%[width][.count]f" writes a real in the program's fixed form,
// "%[width]s" a text, "%[width]d" a 32-bit integer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fit {

class FormatArg {
 public:
  enum class Kind { Real, Text, Integer };
  FormatArg(long double v) : kind_(Kind::Real), real_(v) {}
  FormatArg(double) = delete;  // pass the extended value, never a rounded double
  FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
  FormatArg(const char* v) : kind_(Kind::Text), text_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}
  FormatArg(std::int32_t v) : kind_(Kind::Integer), integer_(v) {}

  Kind kind() const { return kind_; }
  long double real() const { return real_; }
  std::string_view text() const { return text_; }
  std::int32_t integer() const { return integer_; }

 private:
  Kind kind_;
  long double real_ = 0.0L;
  std::string_view text_;
  std::int32_t integer_ = 0;
};

std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args);

// Appends the filled pattern to `out` (no allocation beyond out's growth).
void AppendFormatText(std::string& out, std::string_view pattern,
                      std::initializer_list<FormatArg> args);

}  // namespace fit
