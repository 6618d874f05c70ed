// Keeps the x87 floating-point state of the caller across a piece of extended arithmetic
// that may raise exception flags (inexact, overflow, underflow): on leaving the scope
// the flags are exactly those set on entry, and the control word is the caller's.
//
// Inside the scope every exception is masked, the precision is the full 64 bits and the
// rounding is to nearest, whatever the caller had set. Leaving is cheap when the caller
// had no flag set (one fnclex, only when the work set a new flag).
//
// The arithmetic to protect must be in a function the compiler cannot move across the
// guard's instructions: call an out-of-line function that reads its input from memory
// and writes its result to memory, as ParseReal does. Only the x87 unit is kept; the
// protected code must not use SSE floating-point instructions.
#pragma once

#include <cstdint>

namespace fit {

class FloatStateGuard {
 public:
  FloatStateGuard() {
    asm volatile("fnstcw %0" : "=m"(control_)::"memory");
    asm volatile("fnstsw %0" : "=m"(status_)::"memory");
    // Bits 0-5 mask the exceptions, 8-9 set the precision (11 = 64 bits), 10-11 the
    // rounding (00 = to nearest).
    const std::uint16_t wanted = static_cast<std::uint16_t>((control_ & ~0x0F3F) | 0x033F);
    if (wanted != control_) {
      asm volatile("fldcw %0" ::"m"(wanted) : "memory");
      controlChanged_ = true;
    }
  }

  ~FloatStateGuard() {
    std::uint16_t now;
    asm volatile("fnstsw %0" : "=m"(now)::"memory");
    const std::uint16_t added = static_cast<std::uint16_t>(now & ~status_ & kFlags);
    if (added != 0 && (status_ & kFlags) == 0) {
      asm volatile("fnclex" ::: "memory");
    } else if (added != 0) {
      RestoreFlags();
      return;  // RestoreFlags reloads the caller's control word as well
    }
    if (controlChanged_) asm volatile("fldcw %0" ::"m"(control_) : "memory");
  }

  FloatStateGuard(const FloatStateGuard&) = delete;
  FloatStateGuard& operator=(const FloatStateGuard&) = delete;

 private:
  // The six exception flags, the error summary and the busy bit that mirrors it.
  static constexpr std::uint16_t kFlags = 0x003F;
  static constexpr std::uint16_t kSummary = 0x8080;

  // The rare path: the caller had flags of its own. The flags can only be written by
  // loading a whole environment.
  void RestoreFlags() {
    std::uint16_t env[14];  // 28-byte protected-mode environment, 32-bit format
    asm volatile("fnstenv %0" : "=m"(env)::"memory");
    env[0] = control_;
    env[2] = static_cast<std::uint16_t>((env[2] & ~(kFlags | kSummary)) |
                                        (status_ & (kFlags | kSummary)));
    asm volatile("fldenv %0" ::"m"(env) : "memory");
  }

  std::uint16_t control_;
  std::uint16_t status_;
  bool controlChanged_ = false;
};

}  // namespace fit
