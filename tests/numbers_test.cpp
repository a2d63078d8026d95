// Reals as every reader scans them: decimal forms only, and magnitudes within
// the range that keeps the scene's arithmetic within single precision.
#include <gtest/gtest.h>

#include <cstring>

#include "drawing/numbers.h"

namespace {

TEST(ScanReal, ReadsDecimalRealsWithinTheLimitOnly) {
  struct Row {
    const char* text;
    bool read;
    double value;
    size_t length;  // bytes consumed, blanks included
  } rows[] = {
      {" 12.5 x", true, 12.5, 5},
      {"-.5e1", true, -5.0, 5},
      {"7e", true, 7.0, 1},     // an exponent without digits is not part of it
      {"0x1p3", true, 0.0, 1},  // hexadecimal: the scan stops at the x
      {"1e9", true, 1e9, 3},    // the largest magnitude taken
      {"-1000000000", true, -1e9, 11},
      {"1000000001", false, 0, 0},
      {"1e-9", true, 1e-9, 4},        // the smallest magnitude kept
      {" -9.99e-10", true, 0.0, 10},  // smaller ones read as 0
      {"1e-300", true, 0.0, 6},
      {"-3e38", false, 0, 0},  // fits a float, but far beyond any drawing
      {"1e39", false, 0, 0},
      {"1e999", false, 0, 0},
      {"inf", false, 0, 0},
      {"-nan", false, 0, 0},
      {".", false, 0, 0},
  };
  for (const Row& row : rows) {
    const char* p = row.text;
    double value = -1;
    EXPECT_EQ(scanReal(p, value), row.read) << row.text;
    EXPECT_EQ(static_cast<size_t>(p - row.text), row.length) << row.text;
    if (row.read) {
      EXPECT_EQ(value, row.value) << row.text;
    }
  }
}

TEST(ScanReal, AHeightBeyondTheLimitInATextIsNoNumber) {
  EXPECT_EQ(numberInText("2e9,1"), 0.0);
  EXPECT_EQ(numberInText("999999999.5"), 999999999.5);
}

}  // namespace
