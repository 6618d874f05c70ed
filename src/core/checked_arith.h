// Checked extended arithmetic: each operation tests its operands or its result and raises
// ArithError of the kind the error table gives; a failing operation returns nothing, so
// the caller stores nothing. Underflow is no error (denormals and zero pass).
//
//   CheckedDiv(1.0L, 0.0L)            -> throws ZeroDivide
//   CheckedDiv(0.0L, 0.0L)            -> throws InvalidOp
//   CheckedMul(0x1p16000L, 0x1p16000L)-> throws Overflow
//   CheckedSqrt(-0x1p-16445L)         -> throws InvalidOp   (CheckedSqrt(-0.0L) -> -0.0L)
//   TruncToInt64(-0.7L)               -> 0
//   TruncToInt64(0x1p63L)             -> throws InvalidOp   (range is -2^63 .. 2^63-1)
//   TruncToInt64(0x1.fffffffffffffffep62L) -> throws InvalidOp (2^63 - 0.5, above 2^63 - 1)
//   TruncToInt64(0x1.fffffffffffffffcp62L) -> INT64_MAX       (2^63 - 1, the next below)
//   Low32(0x1'0000'0005)              -> 5;  Low32(0xFFFF'FFFF) -> -1
//   WrapSub32(INT32_MIN, 1)           -> INT32_MAX;  WrapMul32(INT32_MAX, 9) -> 2147483639
//
// The tests are made on values, not through floating-point traps or flags: the compiler
// may fold or reorder arithmetic, but not around a data dependency on a comparison.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/extended.h"
#include "core/arith_error.h"

namespace fit {

[[noreturn]] void RaiseArithError(ArithErrorKind kind);

// A non-finite result from finite operands: infinity is an overflow, NaN an invalid
// operation (only inf - inf or 0 * inf make one, and no operand here is ever infinite).
inline long double CheckResult(long double r) {
  if (!std::isfinite(r))
    RaiseArithError(std::isnan(r) ? ArithErrorKind::InvalidOp : ArithErrorKind::Overflow);
  return r;
}

inline long double CheckedAdd(long double a, long double b) {
  return CheckResult(a + b);
}
inline long double CheckedSub(long double a, long double b) {
  return CheckResult(a - b);
}
inline long double CheckedMul(long double a, long double b) {
  return CheckResult(a * b);
}

inline long double CheckedDiv(long double a, long double b) {
  if (b == 0.0L)
    RaiseArithError(a == 0.0L || std::isnan(a) ? ArithErrorKind::InvalidOp
                                               : ArithErrorKind::ZeroDivide);
  return CheckResult(a / b);
}

inline long double CheckedSqrt(long double a) {
  if (a < 0.0L || std::isnan(a)) RaiseArithError(ArithErrorKind::InvalidOp);
  return CheckResult(std::sqrt(a));
}

// Truncation toward zero to a 64-bit signed integer. Only a value inside -2^63 .. 2^63-1
// can be truncated; the value itself is tested, not its truncation, so 2^63 - 0.5 (whose
// integer part would fit) is invalid. Below 2^63 extended values are 0.5 apart, so
// 2^63 - 1 is the last valid one; below -2^63 they are 1 apart, so -2^63 - 1 is the first
// invalid one there.
inline std::int64_t TruncToInt64(long double x) {
  if (!(x >= -0x1p63L && x <= 0x1.fffffffffffffffcp62L)) RaiseArithError(ArithErrorKind::InvalidOp);
  return static_cast<std::int64_t>(x);
}

// The low 32 bits of v as a two's-complement value.
constexpr std::int32_t Low32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// 32-bit two's-complement integer arithmetic that wraps on overflow, as the pixel
// arithmetic of the plot is defined.
constexpr std::int32_t WrapSub32(std::int32_t a, std::int32_t b) {
  return Low32(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
}
constexpr std::int32_t WrapMul32(std::int32_t a, std::int32_t b) {
  return Low32(static_cast<std::int64_t>(a) * static_cast<std::int64_t>(b));
}

}  // namespace fit
