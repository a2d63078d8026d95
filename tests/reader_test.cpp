// The interchange file reader: the signature, every record kind, scaling, the
// group-scale test, names, texts, the spare slots and the element counts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fixture.h"

namespace {

struct Reading {
  RunPtr run;
  int result;
  DrawingStore& drawing() { return run->drawing; }
};

// Writes the bytes into a temporary interchange file and reads it.
Reading readBytes(const std::string& bytes, void (*prepare)(Run&) = nullptr) {
  char path[] = "/tmp/zaf_reader_XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  Reading r{freshRun(), 0};
  if (prepare != nullptr) prepare(*r.run);
  r.result = readInterchangeFile(r.run->drawing, path);
  unlink(path);
  return r;
}

std::string repeated(const std::string& line, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += line;
  return s;
}

TEST(InterchangeSignature, OnlyAFileBeginningWithLowerCaseHqIsRead) {
  struct Row {
    const char* bytes;
    size_t size;
    int result;
  } rows[] = {
      {"", 0, 0},     {"HQ\r\n", 4, 0}, {" hq\r\n", 5, 0}, {"h", 1, 0},       {"h\r\nq\r\n", 6, 0},
      {"h\0q", 3, 0}, {"hq", 2, 1},     {"hq\r\n", 4, 1},  {"hqx\r\n", 5, 1},
  };
  for (const Row& row : rows)
    EXPECT_EQ(readBytes(std::string(row.bytes, row.size)).result, row.result) << row.bytes;
  auto run = freshRun();
  EXPECT_EQ(readInterchangeFile(run->drawing, "/nonexistent/jwc_temp.txt"), 0);
}

TEST(InterchangeSignature, TheRestOfTheFirstLineIsHandledAsALine) {
  Reading r = readBytes("hq 1000 0 2000 0\r\n");
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.drawing().lines.count, 1);
  EXPECT_EQ(r.drawing().lines.x2[0], 2.0f);
}

TEST(InterchangeLines, AreScaledAndCarryTheCurrentAttributes) {
  Reading r = readBytes(
      "hq\r\nlg3\r\nly2\r\nlt2\r\nlc5\r\n 1000 -2000 2500.5 1e3\r\n# note\r\n 0 0 1 1\r\n");
  const LineTable& l = r.drawing().lines;
  ASSERT_EQ(l.count, 2);
  EXPECT_EQ(l.x1[0], f32(double(1000.0f) * 0.001f));
  EXPECT_EQ(l.y1[0], f32(double(-2000.0f) * 0.001f));
  EXPECT_EQ(l.x2[0], f32(double(2500.5f) * 0.001f));
  EXPECT_EQ(l.y2[0], f32(double(1000.0f) * 0.001f));
  EXPECT_EQ(l.group[0], 3);
  EXPECT_EQ(l.layer[0], 2);
  EXPECT_EQ(l.lineType[0], 2);
  EXPECT_EQ(l.colour[0], 5);
  EXPECT_EQ(r.drawing().groups[3].elementCount, 2);
  EXPECT_EQ(r.drawing().layers[3][2].elementCount, 2);
  EXPECT_EQ(r.drawing().groups[0].elementCount, 0);
  EXPECT_EQ(r.drawing().layers[3][0].elementCount, 0);
}

TEST(InterchangeLines, WithDrawingUnitsKeepTheirValues) {
  Reading r = readBytes("hq\r\n 1.5 2 3 4\r\n", [](::Run& run) { applyOption(run, "/M"); });
  EXPECT_EQ(r.drawing().lines.x1[0], 1.5f);
  EXPECT_EQ(r.drawing().lines.y2[0], 4.0f);
}

TEST(InterchangeLines, ValuesAreReadAsFloatsBeforeTheyAreScaled) {
  // 2.428571 as a float, times the scale factor, differs from 2.428571 times it.
  Reading r = readBytes("hq\r\n 2.428571 0 0 0\r\n");
  EXPECT_EQ(r.drawing().lines.x1[0], f32(double(2.428571f) * 0.001f));
  EXPECT_NE(r.drawing().lines.x1[0], f32(2.428571 * 0.001f));
}

TEST(InterchangeLines, IncompleteOrMisplacedRecordsAreIgnored) {
  // A tab instead of the space, three numbers, a number cut by a hexadecimal
  // form, an overflowing number.
  Reading r =
      readBytes("hq\r\n\t1 2 3 4\r\n 1 2 3\r\n 0x1A 1 2 3\r\n 1 2 3 1e39\r\n 1 2 3 4 extra\r\n");
  EXPECT_EQ(r.drawing().lines.count, 1);
  EXPECT_EQ(r.drawing().groups[0].elementCount, 1);
}

TEST(InterchangeLines, ConstructionLinesAreCountedByTheirStoredLineType) {
  Reading r = readBytes("hq\r\nlt265\r\n 0 0 1 1\r\nlt9\r\n 0 0 1 1\r\nlt1\r\n 0 0 1 1\r\n");
  EXPECT_EQ(r.drawing().lines.lineType[0], 9);
  EXPECT_EQ(r.drawing().lines.type9Count, 2);
}

TEST(InterchangeLines, TheTableTakes5999Lines) {
  Reading r = readBytes("hq\r\n" + repeated(" 0 0 1 1\r\n", 6001));
  EXPECT_EQ(r.drawing().lines.count, 5999);
  EXPECT_EQ(r.drawing().groups[0].elementCount, 5999);
}

TEST(InterchangeGroupScale, LinesOfGroupsAtAnotherScaleAreDropped) {
  struct Row {
    const char* file;
    int lines;
    int group1Elements;
  } rows[] = {
      // No scales: every line is taken.
      {"hq\r\nlg1\r\n 0 0 1 1\r\n", 1, 1},
      // The first "lg" sets the reference 100; group 1 has 50: its line goes, its circle stays.
      {"hq\r\nhs 100 50\r\nlg0\r\n 0 0 1 1\r\nlg1\r\n 0 0 1 1\r\nci 0 0 1\r\n", 1, 1},
      // "lg" before "hs" leaves the reference at 0 until a group with a scale is selected.
      {"hq\r\nlg1\r\nhs 100 50\r\n 0 0 1 1\r\nlg1\r\n 0 0 1 1\r\nlg0\r\n 0 0 1 1\r\n", 1, 1},
      // "lg" without a number still takes the current group's scale as reference.
      {"hq\r\nhs 100 50\r\nlg\r\nlg1\r\n 0 0 1 1\r\nlg0\r\n 0 0 1 1\r\n", 1, 0},
      // A group number out of range changes nothing, not even the reference.
      {"hq\r\nhs 100 50\r\nlg10\r\nlg1\r\n 0 0 1 1\r\nlg0\r\n 0 0 1 1\r\n", 1, 1},
  };
  for (const Row& row : rows) {
    Reading r = readBytes(row.file);
    EXPECT_EQ(r.drawing().lines.count, row.lines) << row.file;
    EXPECT_EQ(r.drawing().groups[1].elementCount, row.group1Elements) << row.file;
  }
}

TEST(InterchangeAttributes, ReplaceTheCurrentValuesOnlyWhenANumberIsRead) {
  Reading r = readBytes(
      "hq\r\nlgF\r\nlyA\r\nly 16\r\nly x\r\nlg -1\r\nlt 3\r\nlt\r\nlc 70000\r\ncn 4\r\npn 6\r\n");
  const CurrentAttributes& c = r.drawing().current;
  EXPECT_EQ(c.group, 15);
  EXPECT_EQ(c.layer, 10);
  EXPECT_EQ(c.lineType, 3);
  EXPECT_EQ(c.colour, 1);
  EXPECT_EQ(c.font, 4);
  EXPECT_EQ(c.pointNumber, 6);
}

TEST(InterchangeHeader, FillsTheHeaderValuesAndKeepsThoseNotGiven) {
  Reading r = readBytes(
      "hq\r\nhk 5\r\nhs 1 2 3\r\nhs 7\r\nhcw 9 9\r\nhch 2.5 3.5\r\nhcd 9\r\nhcc 1 2 x 4\r\n"
      "hn 1 2 3 4\r\nhp 1 2\r\nhx 1\r\n");
  const DrawingStore& d = r.drawing();
  EXPECT_EQ(d.groups[0].scale, 7.0f);
  EXPECT_EQ(d.groups[1].scale, 2.0f);
  EXPECT_EQ(d.groups[2].scale, 3.0f);
  EXPECT_EQ(d.groups[3].scale, 0.0f);
  EXPECT_EQ(d.header.fontHeight[0], 2.5f);
  EXPECT_EQ(d.header.fontHeight[1], 3.5f);
  EXPECT_EQ(d.header.fontHeight[2], 0.0f);
  EXPECT_EQ(d.header.fontColour[0], 1);
  EXPECT_EQ(d.header.fontColour[1], 2);
  EXPECT_EQ(d.header.fontColour[2], 0);
  EXPECT_EQ(d.header.hn[3], 4.0f);
}

TEST(InterchangeNames, AreAppendedLessTheirLastByteAndCutToWholeCharacters) {
  struct Row {
    std::string file;
    std::string group0;
    std::string layer;  // of group 0, layer 1
  } rows[] = {
      {"hq\r\nlgnFirst\r\nlgn Floor\r\n", "First Floor", ""},
      {"hq\r\nly1\r\nlynwall\r\n", "", "wall"},
      // The last byte goes even without a line end.
      {"hq\r\nlgnab", "a", ""},
      // 19 bytes for a group, 11 for a layer.
      {"hq\r\nlgn12345678901234567890\r\nly1\r\nlyn123456789012\r\n", "1234567890123456789",
       "12345678901"},
      // A double-byte character that would not fit whole is left out: 10 bytes and 壁 (95 C7).
      {"hq\r\nly1\r\nlyn1234567890\x95\xc7\r\n", "", "1234567890"},
      // A later record appends to the name as already cut.
      {"hq\r\nly1\r\nlyn1234567890\x95\xc7\r\nlynZ\r\n", "", "1234567890Z"},
  };
  for (const Row& row : rows) {
    Reading r = readBytes(row.file);
    EXPECT_STREQ(r.drawing().groups[0].name, row.group0.c_str()) << row.file;
    EXPECT_STREQ(r.drawing().layers[0][1].name, row.layer.c_str()) << row.file;
  }
}

TEST(InterchangeTexts, AreStoredScaledWithTheirKindAndCharacters) {
  Reading r = readBytes("hq\r\nlg2\r\nly4\r\ncn3\r\nch 10 20 1 0 \"abc\r\n");
  const DrawingStore& d = r.drawing();
  ASSERT_EQ(d.texts.count, 1);
  const TextRecord& t = d.texts.record[0];
  EXPECT_EQ(t.kind, 'h');
  EXPECT_EQ(t.x, f32(double(10.0f) * 0.001f));
  EXPECT_EQ(t.y, f32(double(20.0f) * 0.001f));
  EXPECT_EQ(t.dx, f32(double(1.0f) * 0.001f));
  EXPECT_EQ(t.dy, 0.0f);
  EXPECT_EQ(t.font, 3);
  EXPECT_EQ(t.group, 2);
  EXPECT_EQ(t.layer, 4);
  EXPECT_STREQ(textCharacters(d, 0), "abc");
  EXPECT_EQ(d.texts.charactersUsed, 4);
  EXPECT_EQ(d.layers[2][4].elementCount, 1);
}

TEST(InterchangeTexts, KeepTheCharactersBeforeTheEndLessTheLastWholeCharacter) {
  struct Row {
    std::string record;
    std::string text;
  } rows[] = {
      {"ch 0 0 1 0 \"ab|cd\r\n", "a"},
      {"ch 0 0 1 0 \"|\r\n", ""},
      {"ch 0 0 1 0   \"\r\n", ""},
      // ポーチ: the 7C of ポ is no end.
      {"ch 0 0 1 0 \"\x83\x7c\x81\x5b\x83\x60\r\n", "\x83\x7c\x81\x5b\x83\x60"},
      // 表 right before the end goes whole.
      {"ch 0 0 1 0 \"ab\x95\x5c|x\r\n", "ab"},
      // A lead byte before a byte that cannot follow it is a character of its own.
      {"ch 0 0 1 0 \"\x83 b|\r\n", "\x83 "},
      // A lone CR is an ordinary byte; a zero byte ends the content of the line.
      {"ch 0 0 1 0 \"a\rb\r\n", "a\rb"},
      {std::string("ch 0 0 1 0 \"ab\0cd\r\n", 19), "a"},
      // Without a line end the last real character goes.
      {"ch 0 0 1 0 \"abc", "ab"},
  };
  for (const Row& row : rows) {
    Reading r = readBytes("hq\r\n" + row.record);
    ASSERT_EQ(r.drawing().texts.count, 1) << row.record;
    EXPECT_EQ(std::string(textCharacters(r.drawing(), 0)), row.text) << row.record;
  }
}

TEST(InterchangeTexts, TakeTheirKindFromTheSecondLetter) {
  const std::string letters = "2zktporsvhxa9";
  const std::string kinds = "2zktporsvhhhh";
  std::string file = "hq\r\n";
  for (char c : letters) file += std::string("c") + c + " 0 0 1 0 \"t\r\n";
  Reading r = readBytes(file);
  ASSERT_EQ(r.drawing().texts.count, static_cast<int>(letters.size()));
  for (size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(r.drawing().texts.record[i].kind, kinds[i]) << i;
}

TEST(InterchangeTexts, IncompleteRecordsAreIgnored) {
  Reading r = readBytes("hq\r\nch 0 0 1 \"abc\r\nch 0 0 1 0 abc\r\nc\r\nc");
  EXPECT_EQ(r.drawing().texts.count, 0);
  EXPECT_EQ(r.drawing().texts.charactersUsed, 0);
  EXPECT_EQ(r.drawing().groups[0].elementCount, 0);
}

TEST(InterchangeTexts, ALongLineIsReadIn254CharacterPieces) {
  // 254 characters: "ch 0 0 1 0 \"" (12) and 242 letters; the rest is a line of its own.
  std::string letters(250, 'a');
  Reading r = readBytes("hq\r\nch 0 0 1 0 \"" + letters + "\r\n");
  ASSERT_EQ(r.drawing().texts.count, 1);
  EXPECT_EQ(std::string(textCharacters(r.drawing(), 0)), std::string(241, 'a'));
}

TEST(InterchangeTexts, The3000thTextIsLostInTheSpareSlotAndRaisesTheWarning) {
  Reading r = readBytes("hq\r\n" + repeated("ch 0 0 1 0 \"ab\r\n", 2999));
  EXPECT_EQ(r.drawing().texts.count, 2999);
  EXPECT_EQ(r.drawing().warnings.textCount, 0);
  r = readBytes("hq\r\n" + repeated("ch 0 0 1 0 \"ab\r\n", 3001));
  EXPECT_EQ(r.drawing().texts.count, 2999);
  EXPECT_NE(r.drawing().warnings.textCount, 0);
  EXPECT_EQ(r.drawing().texts.charactersUsed, 3001 * 3);
  EXPECT_EQ(r.drawing().groups[0].elementCount, 3001);
  EXPECT_EQ(r.drawing().texts.record[2999].offset, 3000 * 3);
}

TEST(InterchangeTexts, OnceTheBufferIsPastItsLimitTextsAndFontsAreIgnored) {
  std::string text = "ch 0 0 1 0 \"" + std::string(240, 'x') + "\r\n";  // 240 characters kept
  std::string file = "hq\r\n" + repeated(text, 124) + "cn7\r\n" + text;
  Reading r = readBytes(file);
  const DrawingStore& d = r.drawing();
  // Each text takes 240 + 1 bytes; after 125 texts 30125 are used, more than 30000.
  EXPECT_EQ(d.texts.count, 125);
  EXPECT_EQ(d.texts.charactersUsed, 125 * 241);
  r = readBytes(file + "cn8\r\n" + text);
  EXPECT_EQ(r.drawing().texts.count, 125);
  EXPECT_EQ(r.drawing().current.font, 7);
  EXPECT_EQ(r.drawing().groups[0].elementCount, 125);

  // 200 texts of 149 characters use exactly 30000 bytes, which is not more: one more fits.
  std::string exact = "ch 0 0 1 0 \"" + std::string(149, 'x') + "\r\n";
  r = readBytes("hq\r\n" + repeated(exact, 202));
  EXPECT_EQ(r.drawing().texts.count, 201);
  EXPECT_EQ(r.drawing().texts.record[200].offset, 30000);
  EXPECT_EQ(r.drawing().texts.charactersUsed, 30150);
}

TEST(InterchangeCircles, TakeThreeToSevenNumbers) {
  Reading r =
      readBytes("hq\r\nlt2\r\nlc3\r\nci 1000 2000 500\r\nci 0 0 100 10 20 0.5 30 99\r\nci 1 2\r\n");
  const CircleTable& c = r.drawing().circles;
  ASSERT_EQ(c.count, 2);
  EXPECT_EQ(c.record[0].x, 1.0f);
  EXPECT_EQ(c.record[0].y, 2.0f);
  EXPECT_EQ(c.record[0].radius, 0.5f);
  EXPECT_EQ(c.record[0].start, 0.0f);
  EXPECT_EQ(c.record[0].end, 0.0f);
  EXPECT_EQ(c.record[0].flattening, 1.0f);
  EXPECT_EQ(c.record[0].rotation, 0.0f);
  EXPECT_EQ(c.record[0].lineType, 2);
  EXPECT_EQ(c.record[0].colour, 3);
  EXPECT_EQ(c.record[1].radius, f32(double(100.0f) * 0.001f));
  EXPECT_EQ(c.record[1].start, 10.0f);
  EXPECT_EQ(c.record[1].end, 20.0f);
  EXPECT_EQ(c.record[1].flattening, 0.5f);
  EXPECT_EQ(c.record[1].rotation, 30.0f);
  EXPECT_EQ(r.drawing().groups[0].elementCount, 2);
}

TEST(InterchangeCircles, The500thAndLaterAreLostInTheSpareSlot) {
  Reading r = readBytes("hq\r\n" + repeated("ci 0 0 1\r\n", 501));
  EXPECT_EQ(r.drawing().circles.count, 499);
  EXPECT_EQ(r.drawing().groups[0].elementCount, 501);
  EXPECT_EQ(r.drawing().layers[0][0].elementCount, 501);
}

TEST(InterchangePoints, CarryTheCurrentPointNumberAndStopAt99) {
  Reading r = readBytes("hq\r\nly5\r\npt 1000 2000\r\npn6\r\npt 3000 4000\r\npt 1\r\n");
  const PointTable& p = r.drawing().points;
  ASSERT_EQ(p.count, 2);
  EXPECT_EQ(p.record[0].x, 1.0f);
  EXPECT_EQ(p.record[0].y, 2.0f);
  EXPECT_EQ(p.record[0].number, 5);
  EXPECT_EQ(p.record[1].number, 6);
  EXPECT_EQ(p.record[1].layer, 5);
  r = readBytes("hq\r\n" + repeated("pt 0 0\r\n", 101));
  EXPECT_EQ(r.drawing().points.count, 99);
  EXPECT_EQ(r.drawing().groups[0].elementCount, 101);
}

}  // namespace
