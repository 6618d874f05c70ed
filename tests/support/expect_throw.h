// An exception test that checks what the exception says as well as its type:
//   EXPECT_THROW_MSG(SeparatorPair("", ","), std::invalid_argument,
//                    "a number separator must be exactly one UTF-8 character");
// fails when the statement throws nothing, throws another type, or what() differs.
#pragma once

#include <gtest/gtest.h>

#include <string>

// `fail` is EXPECT_TRUE or ASSERT_TRUE, passed in so that both macros share one body. The flag
// keeps the check for a missing exception outside the try block. `statement` runs once, its other
// uses being only its text, but `message` is evaluated a second time when the check fails. The
// handler also takes classes derived from `type`, which must have what(). The do/while makes the
// whole a single statement that needs its semicolon.
#define FIT_THROW_MSG_(statement, type, message, fail)                                        \
  do {                                                                                        \
    bool fitThrew_ = false;                                                                   \
    try {                                                                                     \
      statement;                                                                              \
    } catch (const type& fitError_) {                                                         \
      fitThrew_ = true;                                                                       \
      fail(std::string(fitError_.what()) == std::string(message))                             \
          << #statement " threw " #type " saying \"" << fitError_.what() << "\", expected \"" \
          << (message) << "\"";                                                               \
    } catch (...) {                                                                           \
      fitThrew_ = true;                                                                       \
      fail(false) << #statement " threw an exception of another type than " #type;            \
    }                                                                                         \
    if (!fitThrew_) {                                                                         \
      fail(false) << #statement " threw nothing, expected " #type;                            \
    }                                                                                         \
  } while (false)

// A mismatch is recorded and the test goes on.
#define EXPECT_THROW_MSG(statement, type, message) \
  FIT_THROW_MSG_(statement, type, message, EXPECT_TRUE)
// A mismatch returns from the enclosing function, as ASSERT_TRUE does, so that function must
// return void.
#define ASSERT_THROW_MSG(statement, type, message) \
  FIT_THROW_MSG_(statement, type, message, ASSERT_TRUE)
