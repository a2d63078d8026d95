// Keyword texts, height texts and group levels found among the text items.
#include <gtest/gtest.h>

#include <cstring>

#include "fixture.h"

namespace {

// Chooses the group and layer for the addText and currentAt calls that follow; it has to be called
// again before adding to another layer.
void onLayer(Run& run, int group, int layer) {
  run.drawing.current.group = group;
  run.drawing.current.layer = layer;
}

}  // namespace

// Each case has a run of its own, so a match is always text 0. A match also turns the text's kind
// from 'h' to 'w', while a miss returns -1 and leaves the kind alone.
TEST(KeywordText, MatchesAtTheStartInAnyLetterCaseOnTheTextsSide) {
  struct Case {
    const char* text;
    bool matches;
  } cases[] = {
      {"VRML:Background sky", true}, {"vrml:backg", true},
      {" VRML:Background", false},  // a leading blank
      {"vrml:back", false},         // shorter than the keyword
      {"vrml-backg", false},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    addText(*run, 'h', 1, 1, c.text);
    EXPECT_EQ(findKeywordText(run->drawing, "vrml:backg", nullptr), c.matches ? 0 : -1) << c.text;
    EXPECT_EQ(run->drawing.texts.record[0].kind, c.matches ? 'w' : 'h') << c.text;
  }
}

// The texts get indexes 0 to 3 in the order they are added: a height text, one on the other layer,
// then the two candidates. The search on layer 3 of group 2 must therefore pass over 0 and 1 and
// return 2.
TEST(KeywordText, FirstTextOfTheLayerWinsEveryTimeAndHeightTextsNeverMatch) {
  auto run = freshRun();
  onLayer(*run, 2, 3);
  addText(*run, '2', 0, 0, "link:height.html");
  onLayer(*run, 2, 4);
  addText(*run, 'h', 0, 0, "link:other.html");
  onLayer(*run, 2, 3);
  int first = addText(*run, 'h', 0, 0, "LINK:first.html");
  addText(*run, 'h', 0, 0, "link:second.html");
  DrawingStore& d = run->drawing;
  const LayerAt at = currentAt(*run);
  EXPECT_EQ(findKeywordText(d, "link:", &at), first);
  EXPECT_EQ(findKeywordText(d, "link:", &at), first);  // already 'w', still matches
  EXPECT_EQ(d.texts.record[0].kind, '2');
  // Over the whole drawing the text of the other layer comes first.
  EXPECT_EQ(findKeywordText(d, "link:", nullptr), 1);
  // No text was added on this layer, so the search finds nothing although other layers hold
  // matching texts.
  const LayerAt other{2, 5, 1};
  EXPECT_EQ(findKeywordText(d, "link:", &other), -1);
}

TEST(KeywordText, SecondByteOfADoubleByteCharacterIsNotFolded) {
  auto run = freshRun();
  // 0x83 0x56 is a double-byte character whose second byte is a capital V.
  addText(*run, 'h', 0, 0, "\x83V");
  // Folding byte by byte would turn the V into v and report a false match here.
  EXPECT_EQ(findKeywordText(run->drawing, "\x83v", nullptr), -1);
  addText(*run, 'h', 0, 0, "\x83VRML:PERS");
  // The V after 0x83 has to be equal as it stands, while the RML:PERS behind it is folded again.
  // Text 0 is too short for this keyword, so the match is text 1.
  EXPECT_EQ(findKeywordText(run->drawing, "\x83Vrml:pers", nullptr), 1);
}

// The bottom is the group's level plus the first number, and the top is the level, not the bottom,
// plus 2.5e-05 and the second number. For "1.2,2.4,9" at level 0.1 that gives 1.3 and about
// 2.500025, with the third number ignored. Without a second number the top equals the bottom; a
// missing or unreadable first number counts as 0.
TEST(Heights, FromTheHeightTextOnThePoint) {
  struct Case {
    const char* text;
    float level;
    float bottom, top;
  } cases[] = {
      {"0,2.4", 0.0f, 0.0f, f32(2.5e-05 + 2.4)},
      {"0,2.4", 0.5f, 0.5f, f32(0.5 + 2.5e-05 + 2.4)},
      {"1.2", 0.5f, 1.7f, 1.7f},
      {",3", 0.5f, 0.5f, f32(0.5 + 2.5e-05 + 3.0)},
      // The text's number is added unrounded: float(0.1f + 1.2) is not float(0.1f + 1.2f).
      {"1.2", 0.1f, 1.29999995f, 1.29999995f},
      {"1.2,2.4,9", 0.1f, 1.29999995f, f32(double(0.1f) + 2.5e-05 + 2.4)},
      {"abc", 0.5f, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    onLayer(*run, 1, 2);
    run->drawing.groups[1].level = c.level;
    int i = addText(*run, '2', 3.0f, 4.0f, c.text);
    LayerMode mode = Off;
    Heights h = lookupHeights(run->drawing, currentAt(*run), mode, 3.0f, 4.0f);
    // Compared exactly, not within a tolerance, so a change in the order of rounding to float
    // shows up here.
    EXPECT_EQ(h.bottom, c.bottom) << c.text << " " << c.level;
    EXPECT_EQ(h.top, c.top) << c.text << " " << c.level;
    // Even "abc", which gives no number, is reported as the text found.
    EXPECT_EQ(h.text, i);
  }
}

// Four texts lie near the point: one of the wrong kind, one on the wrong layer, one 0.0005 off in
// x and y, and one exactly on it. The third is expected, so the first within the tolerance wins,
// not the nearest.
TEST(Heights, OnlyAHeightTextOfTheLayerWithinTheToleranceCounts) {
  auto run = freshRun();
  DrawingStore& d = run->drawing;
  d.extents.tolerance = 0.001f;
  d.groups[0].level = 2.0f;
  addText(*run, 'h', 1.0f, 1.0f, "5");
  onLayer(*run, 0, 1);
  addText(*run, '2', 1.0f, 1.0f, "6");
  onLayer(*run, 0, 0);
  int found = addText(*run, '2', 1.0005f, 0.9995f, "1,2");
  addText(*run, '2', 1.0f, 1.0f, "7");

  LayerMode mode = Off;
  Heights h = lookupHeights(d, currentAt(*run), mode, 1.0f, 1.0f);
  EXPECT_EQ(h.text, found);
  EXPECT_EQ(h.bottom, 3.0f);
  // Level 2 plus the text's second number 2, with the 2.5e-05 added to the top.
  EXPECT_EQ(h.top, f32(2.0 + 2.5e-05 + 2.0));

  // x is now 0.0015 and 0.002 away from the layer's two height texts, both beyond 0.001. With no
  // text found, index -1 comes back and both heights are the group's level.
  Heights none = lookupHeights(d, currentAt(*run), mode, 1.002f, 1.0f);
  EXPECT_EQ(none.text, -1);
  EXPECT_EQ(none.bottom, 2.0f);
  EXPECT_EQ(none.top, 2.0f);
}

// The last character decides, in either case: v turns Projected into Rotated but does not switch
// on a layer that is Off. A blank after the v cancels it.
TEST(Heights, TextEndingInVTurnsAFramedLayerUpright) {
  struct Case {
    const char* text;
    LayerMode modeBefore, modeAfter;
  } cases[] = {
      {"0,3v", Projected, Rotated},
      {"0,3V", Rotated, Rotated},
      {"0,3v", Off, Off},
      {"0,3", Projected, Projected},
      {"0,3\x81\x76", Projected, Projected},  // a closing bracket whose second byte is v
      {"0,3v ", Projected, Projected},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    LayerMode mode = c.modeBefore;
    addText(*run, '2', 0, 0, c.text);
    // The heights returned are ignored; the result under test is mode, which the call changes by
    // reference.
    lookupHeights(run->drawing, currentAt(*run), mode, 0, 0);
    EXPECT_EQ(mode, c.modeAfter) << c.text;
  }
}

TEST(GroupLevels, FromLevelTextsAtTheOriginAndLvGroupNames) {
  auto run = freshRun();
  DrawingStore& d = run->drawing;
  onLayer(*run, 1, 0);
  addText(*run, '2', 0, 0, "1.5");
  onLayer(*run, 2, 0);
  addText(*run, '2', 0, 0, "1.5");
  addText(*run, '2', 0, 0, "2.5");  // a later text replaces the earlier one
  onLayer(*run, 3, 0);
  addText(*run, '2', 0, 0, "4", 2);  // font 2: no level
  onLayer(*run, 4, 0);
  addText(*run, '2', 0.0001f, 0, "4");  // not exactly at the origin
  onLayer(*run, 5, 0);
  addText(*run, 'h', 0, 0, "4");  // not a height text
  onLayer(*run, 6, 0);
  addText(*run, '2', 0, 0, "000000000000000000000012.5");  // read whole
  // Group 1 also has the level text 1.5, so the expected 3 shows that the name takes precedence.
  strcpy(d.groups[1].name, "#LV3");
  strcpy(d.groups[7].name, "#lv-0.25 floor");
  strcpy(d.groups[8].name, "lv9");
  // A leftover level with neither text nor name behind it; computeGroupLevels must set it back to
  // 0.
  d.groups[9].level = 8.0f;

  computeGroupLevels(d);
  // Groups past the eight listed are 0 by the initializer: group 8, whose name lacks the #, and
  // group 9 among them.
  const float expected[GroupCount] = {0, 3.0f, 2.5f, 0, 0, 0, 12.5f, -0.25f};
  for (int g = 0; g < GroupCount; ++g) EXPECT_EQ(d.groups[g].level, expected[g]) << g;
}

// The cases probe both sides of the range limits: 0x81 to 0x9F and 0xE0 to 0xFC are lead bytes,
// 0xA1 to 0xDF katakana. A lead byte counts even as the last byte, with no second byte after it.
TEST(ShiftJIS, LeadBytesAndHalfWidthKatakanaCount) {
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"", false},    {"plain ~\x7F", false}, {"a\x80", false},        {"a\x81", true},
      {"\x9F", true}, {"\xA0", false},        {"\xA1", true},          {"\xDF", true},
      {"\xE0", true}, {"\xFC", true},         {"\xFD\xFE\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(containsShiftJIS(c.text), c.expected) << c.text;
}
