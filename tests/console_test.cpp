// The console: status line, counts, progress, warnings, completion message and
// fatal error messages, byte for byte in Shift_JIS.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "driver/console.h"
#include "fixture.h"

namespace {

// The expected texts are written in UTF-8 here and compared as Shift_JIS.
std::string sjis(const std::string& utf8) {
  iconv_t cd = iconv_open("SHIFT_JIS", "UTF-8");
  std::string in = utf8;
  // Twice the input size is more than enough: ASCII stays one byte, and a kanji shrinks from three
  // bytes to two.
  std::string out(in.size() * 2 + 1, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1));
  iconv_close(cd);
  // iconv leaves in ol the bytes it did not use, so the difference is the length written. For "円"
  // the buffer is 7 bytes, ol ends at 5 and 2 bytes remain.
  out.resize(out.size() - ol);
  return out;
}

TEST(Console, StatusLineShowsVersionCountsAndLabels) {
  auto run = freshRun();
  DrawingStore& d = run->drawing;
  d.texts.count = 12;
  d.circles.count = 3;
  d.lines.count = 4567;
  // The line count comes last, in its own cursor move: "直線:" starts at column 48 and takes five
  // columns, so 4567 fills the blanks from column 53.
  showStatusLine(*run);
  EXPECT_EQ(consoleOf(*run), sjis("\x1b[33m\x1b[1;1H【ZAF_VRML ver1.34】   "
                                  "\x1b[33m\x1b[1;20H文字:12/3000       "
                                  "\x1b[33m\x1b[1;36H円:3/500         "
                                  "\x1b[33m\x1b[1;48H直線:    /6000       "
                                  "\x1b[33m\x1b[1;64HG:   L:        %"
                                  "\x1b[1;53H4567"));
}

TEST(Console, GroupLayerProgressAndEndOfStatusLine) {
  auto run = freshRun();
  run->drawing.lines.count = 12;
  showLineCount(*run);
  // Group and layer appear as one hexadecimal digit: 11 gives B and 15 gives F.
  showGroup(*run, 11);
  showLayer(*run, 15);
  showProgress(*run, 12.345f);
  showProgress(*run, 5.0f);
  // Progress is rounded to one decimal, and the rounding may carry: 99.96 becomes 100.0.
  showProgress(*run, 99.96f);
  // The 21 spaces from column 58 reach column 78, covering the starts of group (66), layer (71)
  // and progress (75).
  endStatusLine(*run);
  EXPECT_EQ(consoleOf(*run),
            "\x1b[1;53H12\x1b[1;66HB\x1b[1;71HF\x1b[1;75H12.3\x1b[1;75H5.0"
            "\x1b[1;75H100.0\x1b[33m\x1b[1;58H" +
                std::string(21, ' '));
}

TEST(Console, WarningsShowOneRedLineForEachRaisedFlag) {
  auto run = freshRun();
  showWarnings(*run);
  EXPECT_EQ(consoleOf(*run), "\x1b[31m");

  run = freshRun();
  // The 2 shows that any nonzero value, not just 1, raises a warning, and still only one line.
  run->drawing.warnings = Warnings{1, 2, 1, 1, 1};
  showWarnings(*run);
  EXPECT_EQ(consoleOf(*run), sjis("\x1b[31m"
                                  "\x1b[3;22H［警告］ 線の数が 6000 以上あります"
                                  "\x1b[4;22H［警告］ 面の数が 4000 以上あります"
                                  "\x1b[5;22H［警告］ 辺の数が 100 以上の面があります"
                                  "\x1b[6;22H［警告］ 文字(高さ)の数が 3000 以上あります"
                                  "\x1b[7;22H［警告］ 面の探索を途中で打ち切りました"));

  run = freshRun();
  // Each warning has a fixed row: alone, this one still goes to row 6 instead of moving up.
  run->drawing.warnings.textCount = 1;
  showWarnings(*run);
  EXPECT_EQ(consoleOf(*run), sjis("\x1b[31m\x1b[6;22H［警告］ 文字(高さ)の数が 3000 以上あります"));
}

TEST(Console, CompletionClearsTheScreenAndNamesTheFile) {
  auto run = freshRun();
  showCompletion(*run, "b.wrl");
  EXPECT_EQ(consoleOf(*run), sjis("\x1b[2J\x1b[37m\x1b[02;17HVRMLfile【b.wrl】を作成しました"));
}

std::string fatalOutput(int code) {
  const std::string path =
      "/tmp/zaf_console_" + std::to_string(getpid()) + "_" + std::to_string(code);
  FILE* console = fopen(path.c_str(), "wb");
  EXPECT_EQ(fatalError(console, code), 1);
  // Closing flushes the buffered message; the file must not be read back before this.
  fclose(console);
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  unlink(path.c_str());
  return s.str();
}

TEST(Console, FatalErrorsShowTheirMessageAndGiveStatusOne) {
  EXPECT_EQ(fatalOutput(1),
            sjis("\x1b[05;22H  データを書き込めません ファイル名を確かめてください"));
  EXPECT_EQ(fatalOutput(2), sjis("\x1b[05;22H  大きすぎます(>50K)【中断】"));
  EXPECT_EQ(fatalOutput(3), sjis("\x1b[05;22H  JWC_TEMP.TXTを読めません"));
  EXPECT_EQ(fatalOutput(4), sjis("\x1b[05;22H  計算上有効なデータが有りません"));
  EXPECT_EQ(fatalOutput(5), sjis("\x1b[05;22H  メモリーが足りません"));
  // A code without a message writes nothing, yet fatalOutput still expects status 1 for it.
  EXPECT_EQ(fatalOutput(6), "");
}

}  // namespace
