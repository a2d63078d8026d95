// The drawing store's fixed values: signature weights and the colour map.
#include <gtest/gtest.h>

#include "fixture.h"

// Face signatures are sums of keys times these weights, so other values would break the expected
// 78529, which starts at weight 1 (5758).
TEST(SignatureWeights, AreTheClassicGeneratorsFirstResults) {
  auto run = freshRun();
  fillSignatureWeights(run->drawing);
  EXPECT_EQ(run->drawing.signatureWeights[0], 16838.0f);
  EXPECT_EQ(run->drawing.signatureWeights[1], 5758.0f);
  EXPECT_EQ(run->drawing.signatureWeights[2], 10113.0f);
}

TEST(ColourMap, MapsOnlyColoursUpToSixAndSendsUnknownColoursToWhite) {
  auto run = freshRun();
  applyOption(*run, "/C654321");
  // Digit n of the option replaces colour n, so 2 gives 5; 0, 7 and 9 pass unchanged, while 10 and
  // -1 fall back to 7.
  const int expected[][2] = {{0, 0}, {1, 6}, {2, 5}, {6, 1}, {7, 7}, {9, 9}, {10, 7}, {-1, 7}};
  for (const auto& row : expected) EXPECT_EQ(outputColour(run->drawing, row[0]), row[1]) << row[0];
}
