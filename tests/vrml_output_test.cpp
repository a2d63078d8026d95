// The VRML writer's numbers against printf itself: every conversion its
// formats use, over whole binades of floats, halfway cases, a fixed sweep of
// the whole float range and the values at the edges. The writer formats into
// its buffer, which the test reads back without a file.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vrml/vrml.h"

namespace {

std::unique_ptr<VrmlWriter> freshWriter() {
  auto w = std::make_unique<VrmlWriter>();
  resetVrmlWriter(*w, nullptr);
  return w;
}

// What the writer formats for one %f, %.2f, %d ... of one value, taken out of its buffer.
template <typename T>
std::string written(VrmlWriter& w, const char* format, T value) {
  w.pending = 0;
  emit(w, format, value);
  return std::string(w.buffer, size_t(w.pending));
}

template <typename T>
std::string printed(const char* format, T value) {
  char text[400];
  int n = snprintf(text, sizeof text, format, value);
  return std::string(text, size_t(n));
}

// Compares the writer with printf for "%f" (or "%.2f") on every float of
// [first, last] by bit pattern, every step-th; returns the number of values
// that differ and reports the first few.
long compareFloats(uint32_t first, uint32_t last, uint32_t step = 1, bool twoDecimals = false) {
  auto w = freshWriter();
  long differing = 0;
  char text[400];
  const char* format = twoDecimals ? "%.2f" : "%f";
  for (uint64_t bits = first; bits <= last; bits += step) {
    const double value = double(std::bit_cast<float>(uint32_t(bits)));
    w->pending = 0;
    emit(*w, format, value);
    int n = snprintf(text, sizeof text, format, value);
    if (n != w->pending || memcmp(text, w->buffer, size_t(n)) != 0) {
      if (++differing <= 5)
        ADD_FAILURE() << "bits " << std::hex << bits << ": printf " << text << ", writer "
                      << std::string(w->buffer, size_t(w->pending));
    }
  }
  return differing;
}

uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

// A fixed sequence (splitmix64): the same values on every run.
uint64_t nextValue(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

// The binades where %f's rounding is decided, every float of them: around
// half of the last decimal (what prints as 0.000000 or 0.000001), and where a
// float's step is about one last decimal and the carry runs into a new digit
// at 10. Every 16th float where tiny values below zero print as -0.000000,
// where floats become whole numbers, around 10^9, and where the whole numbers
// outgrow 64 bits (from 2^64 on they are left to std::to_chars). The same for
// the two decimals of %.2f: around 0.005 (every 16th below zero), and every
// 4th float where a step is about 0.01.
TEST(VrmlOutput, FixedNotationMatchesPrintfOnWholeBinades) {
  struct Binade {
    float from, to;
    uint32_t step;
    bool twoDecimals;
  };
  for (Binade b : {Binade{0x1p-21f, 0x1p-20f, 1, false}, Binade{8.0f, 16.0f, 1, false},
                   Binade{-0x1p-20f, -0x1p-21f, 16, false}, Binade{0x1p23f, 0x1p24f, 16, false},
                   Binade{0x1p29f, 0x1p30f, 16, false}, Binade{0x1p62f, 0x1p66f, 16, false},
                   Binade{0x1p-8f, 0x1p-7f, 1, true}, Binade{-0x1p-7f, -0x1p-8f, 16, true},
                   Binade{0x1p16f, 0x1p17f, 4, true}}) {
    uint32_t lo = std::min(bitsOf(b.from), bitsOf(b.to)),
             hi = std::max(bitsOf(b.from), bitsOf(b.to));
    EXPECT_EQ(compareFloats(lo, hi, b.step, b.twoDecimals), 0)
        << b.from << " to " << b.to << (b.twoDecimals ? " with two decimals" : "");
  }
}

// A value exactly halfway between two last decimals: an odd number of 128ths
// for %f, of 8ths for %.2f (no other binary fraction ends in a 5 just past the
// last decimal). Every one of them that a float holds below 2^17, each sign,
// every 7th (a spread over all residues of the last decimals); the 8ths below 2^21.
TEST(VrmlOutput, FixedNotationRoundsHalfwayCasesAsPrintf) {
  auto w = freshWriter();
  for (int64_t odd = 1; odd < (int64_t(1) << 24); odd += 14) {
    for (double value : {double(odd) / 128.0, -double(odd) / 128.0})
      ASSERT_EQ(written(*w, "%f", value), printed("%f", value)) << odd << "/128";
    for (double value : {double(odd) / 8.0, -double(odd) / 8.0})
      ASSERT_EQ(written(*w, "%.2f", value), printed("%.2f", value)) << odd << "/8";
  }
}

// Doubles whose significands are from 1 to 53 bits long, scaled by 2^-80 to
// 2^70: the writer's own arithmetic takes those of up to 44 bits whose whole
// part fits in 64 bits and leaves the rest to std::to_chars, so the values
// fall on both sides of each bound (the products of 10^6 that just fit, the
// remainders of 64 places and more, the last whole numbers below 2^64).
TEST(VrmlOutput, FixedNotationMatchesPrintfForShortSignificands) {
  auto w = freshWriter();
  uint64_t state = 44;
  for (int bits = 1; bits <= 53; ++bits)
    for (int exponent = -80; exponent <= 70; ++exponent)
      for (int k = 0; k < 40; ++k) {
        const uint64_t top = uint64_t(1) << (bits - 1);
        uint64_t significand = top | (nextValue(state) & (top - 1)) | 1;
        if (k == 0) significand = (top << 1) - 1;  // all ones: the largest of its length
        double value = std::ldexp(double(significand), exponent);
        if ((k & 1) != 0) value = -value;
        ASSERT_EQ(written(*w, "%f", value), printed("%f", value))
            << bits << " bits, 2^" << exponent;
        ASSERT_EQ(written(*w, "%.2f", value), printed("%.2f", value))
            << bits << " bits, 2^" << exponent;
      }
}

// Bit patterns across the whole float range, both signs, infinities and NaNs included.
TEST(VrmlOutput, FixedNotationMatchesPrintfAcrossTheFloats) {
  auto w = freshWriter();
  uint64_t state = 28;
  for (int i = 0; i < 2000000; ++i) {
    const double value = double(std::bit_cast<float>(uint32_t(nextValue(state))));
    ASSERT_EQ(written(*w, "%f", value), printed("%f", value)) << value;
  }
  // Doubles that are no float: sums and differences of stored values, in the
  // scene's range and beyond, and with the two decimals of the statistics.
  for (int i = 0; i < 300000; ++i) {
    const double value = std::bit_cast<double>(nextValue(state));
    const double scene = double(int64_t(nextValue(state) % 2000000001) - 1000000000) / 997.0;
    for (double v : {value, scene, 1.0 - double(float(scene))}) {
      ASSERT_EQ(written(*w, "%f", v), printed("%f", v)) << v;
      ASSERT_EQ(written(*w, "%.2f", v), printed("%.2f", v)) << v;
    }
  }
}

TEST(VrmlOutput, FixedNotationMatchesPrintfAtTheEdges) {
  auto w = freshWriter();
  const double edges[] = {0.0,
                          -0.0,
                          -1e-9,
                          -4.999999e-7,
                          -0x1p-21,
                          -0x1p-200,
                          -5e-7,
                          5e-7,
                          5.000001e-7,
                          0.0000005,
                          9.9999995,
                          999999.9999995,
                          1e9,
                          -1e9,
                          0x1p63,
                          0x1p64 - 0x1p11,
                          0x1p64,
                          -0x1p64,
                          12.0,
                          -3.0,
                          double(FLT_MAX),
                          -double(FLT_MAX),
                          double(FLT_MIN),
                          FLT_TRUE_MIN,
                          -double(FLT_TRUE_MIN),
                          DBL_MAX,
                          -DBL_MAX,
                          DBL_TRUE_MIN,
                          HUGE_VAL,
                          -HUGE_VAL,
                          std::nan(""),
                          -std::nan(""),
                          3.14159265358979323846,
                          0.5,
                          1.5,
                          2.5,
                          0.125,
                          0.0078125,
                          0.0234375};
  for (double v : edges) {
    EXPECT_EQ(written(*w, "%f", v), printed("%f", v)) << v;
    EXPECT_EQ(written(*w, "%.2f", v), printed("%.2f", v)) << v;
  }
}

// The integer conversions, a string, a text with several conversions, and one
// the writer leaves to printf, in order with what comes before and after it.
TEST(VrmlOutput, OtherConversionsMatchPrintf) {
  auto w = freshWriter();
  for (int v : {0, 7, -7, 9999, 99999, 100000, -99999, -100000, INT_MAX, INT_MIN}) {
    EXPECT_EQ(written(*w, "%d", v), printed("%d", v));
    EXPECT_EQ(written(*w, "%5d", v), printed("%5d", v));
    EXPECT_EQ(written(*w, "%X", v), printed("%X", v));
  }
  for (long v : {0L, 12L, -12L, 123456L, LONG_MAX, LONG_MIN})
    EXPECT_EQ(written(*w, "%5ld", v), printed("%5ld", v));
  EXPECT_EQ(written(*w, "%s", "\x95\xb6\x8e\x9a"), "\x95\xb6\x8e\x9a");

  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  w->out = file;
  w->pending = 0;
  emitLine(*w, "#\t%5d /%5d (%.2f)%% %s", 42, 3000, 1.4, "end");
  char text[100];
  snprintf(text, sizeof text, "#\t%5d /%5d (%.2f)%% %s\r\n", 42, 3000, 1.4, "end");
  flushVrmlOutput(*w);
  EXPECT_EQ(w->pending, 0);
  long end = ftell(file);
  std::string got(size_t(end), '\0');
  rewind(file);
  EXPECT_EQ(fread(got.data(), 1, got.size(), file), got.size());
  fclose(file);
  EXPECT_EQ(got, text);
}

// The point lines and indexes that skip the format: the bytes of their
// formats through printf, for coordinates that round, tie, carry, print as
// -0.000000 or are too large for the writer's own arithmetic.
TEST(VrmlOutput, PointLinesAndIndexesMatchTheirFormats) {
  auto w = freshWriter();
  const Point3 points[] = {{0.0f, -0.0f, 1.0f},
                           {-1e-9f, 0x1p-21f, -0x1p-21f},
                           {9.9999995f, 2.5f / 128.0f, -3.5f / 128.0f},
                           {1234.5678f, -98765.4375f, 0x1p40f},
                           {FLT_MAX, -FLT_MAX, FLT_TRUE_MIN}};
  char text[1200];
  for (const Point3& p : points) {
    w->pending = 0;
    emitPointLine(*w, p);
    snprintf(text, sizeof text, "\t\t\t%f %f %f,\r\n", double(p.x), double(p.y), double(p.z));
    EXPECT_EQ(std::string(w->buffer, size_t(w->pending)), text);
  }
  for (int v : {0, 7, -1, 99999, 100000, INT_MAX, INT_MIN}) {
    w->pending = 0;
    emitIndex(*w, v);
    EXPECT_EQ(std::string(w->buffer, size_t(w->pending)), printed("%d, ", v));
  }
}

// Text longer than the buffer reaches the file whole and in order.
TEST(VrmlOutput, TextBeyondTheBufferReachesTheFileInOrder) {
  auto w = freshWriter();
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  w->out = file;
  std::string expected;
  char text[100];
  for (int i = 0; i < 20000; ++i) {
    emitLine(*w, "\t\t\t%f %f %f,", i * 0.001, -i * 1.5, 1e9 / (i + 1));
    snprintf(text, sizeof text, "\t\t\t%f %f %f,\r\n", i * 0.001, -i * 1.5, 1e9 / (i + 1));
    expected += text;
  }
  flushVrmlOutput(*w);
  ASSERT_GT(expected.size(), size_t(3 * VrmlOutputRoom));
  std::string got(expected.size() + 1, '\0');
  rewind(file);
  got.resize(fread(got.data(), 1, got.size(), file));
  fclose(file);
  EXPECT_TRUE(got == expected);
}

// Every float there is, on demand (about half an hour of one processor,
// shared among as many threads as ZAF_THREADS says):
//   ZAF_THREADS=6 build/tests/zaf_tests --gtest_also_run_disabled_tests
//     --gtest_filter=VrmlOutput.DISABLED_FixedNotationMatchesPrintfOnEveryFloat
// (one command line).
TEST(VrmlOutput, DISABLED_FixedNotationMatchesPrintfOnEveryFloat) {
  const char* threads = getenv("ZAF_THREADS");
  const uint32_t parts = threads != nullptr && atoi(threads) > 0 ? uint32_t(atoi(threads)) : 1;
  std::vector<long> differing(parts);
  std::vector<std::thread> workers;
  const uint64_t all = uint64_t(1) << 32;
  for (uint32_t k = 0; k < parts; ++k)
    workers.emplace_back([&, k] {
      differing[k] = compareFloats(uint32_t(all * k / parts), uint32_t(all * (k + 1) / parts - 1));
    });
  for (std::thread& t : workers) t.join();
  for (uint32_t k = 0; k < parts; ++k) EXPECT_EQ(differing[k], 0) << "part " << k;
}

}  // namespace
