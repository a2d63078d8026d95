// Console display: the status line on the top row, progress, warnings in red,
// the completion message and the fatal error messages. No line ends are
// written; every text is placed with a cursor sequence. Texts are Shift_JIS.
#include "driver/console.h"

#include "driver/run.h"

void showStatusLine(Run& run) {
  const DrawingStore& d = run.drawing;
  FILE* c = run.console;
  // 【ZAF_VRML ver%s】
  fprintf(c, "\x1b[33m\x1b[1;1H\x81yZAF_VRML ver%s\x81z   ", d.settings.version);
  // 文字: texts
  fprintf(c, "\x1b[33m\x1b[1;20H\x95\xb6\x8e\x9a:%d/%d       ", d.texts.count, TextCapacity);
  // 円: circles
  fprintf(c, "\x1b[33m\x1b[1;36H\x89~:%d/%d         ", d.circles.count, CircleCapacity);
  // 直線: straight lines
  fprintf(c, "\x1b[33m\x1b[1;48H\x92\xbc\x90\xfc:    /%d       ", LineRows);
  fprintf(c, "\x1b[33m\x1b[1;64HG:   L:        %%");
  showLineCount(run);
}

void showLineCount(Run& run) { fprintf(run.console, "\x1b[1;53H%d", run.drawing.lines.count); }

void showGroup(Run& run, int group) { fprintf(run.console, "\x1b[1;66H%1X", group); }

void showLayer(Run& run, int layer) { fprintf(run.console, "\x1b[1;71H%1X", layer); }

void showProgress(Run& run, float percent) {
  fprintf(run.console, "\x1b[1;75H%02.1f", static_cast<double>(percent));
}

void endStatusLine(Run& run) { fprintf(run.console, "\x1b[33m\x1b[1;58H%21s", ""); }

void showWarnings(Run& run) {
  const Warnings& w = run.drawing.warnings;
  FILE* c = run.console;
  fprintf(c, "\x1b[31m");
  // ［警告］ 線の数が %d 以上あります: 6000 or more lines
  if (w.lineCount != 0)
    fprintf(c,
            "\x1b[3;22H\x81m\x8cx\x8d\x90\x81n \x90\xfc\x82\xcc\x90\x94\x82\xaa %d "
            "\x88\xc8\x8f\xe3\x82\xa0\x82\xe8\x82\xdc\x82\xb7",
            LineRows);
  // ［警告］ 面の数が %d 以上あります: 4000 or more faces
  if (w.faceCount != 0)
    fprintf(c,
            "\x1b[4;22H\x81m\x8cx\x8d\x90\x81n \x96\xca\x82\xcc\x90\x94\x82\xaa %d "
            "\x88\xc8\x8f\xe3\x82\xa0\x82\xe8\x82\xdc\x82\xb7",
            FaceSignatureRoom);
  // ［警告］ 辺の数が %d 以上の面があります: a face with 100 or more edges
  if (w.edgeCount != 0)
    fprintf(c,
            "\x1b[5;22H\x81m\x8cx\x8d\x90\x81n \x95\xd3\x82\xcc\x90\x94\x82\xaa %d "
            "\x88\xc8\x8f\xe3\x82\xcc\x96\xca\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7",
            MaxWalkSteps + 1);
  // ［警告］ 文字(高さ)の数が %d 以上あります: 3000 or more texts
  if (w.textCount != 0)
    fprintf(c,
            "\x1b[6;22H\x81m\x8cx\x8d\x90\x81n \x95\xb6\x8e\x9a(\x8d\x82\x82\xb3)\x82\xcc\x90\x94"
            "\x82\xaa %d \x88\xc8\x8f\xe3\x82\xa0\x82\xe8\x82\xdc\x82\xb7",
            TextCapacity);
  // ［警告］ 面の探索を途中で打ち切りました: the face search was cut short
  if (w.faceSearch != 0)
    fprintf(c,
            "\x1b[7;22H\x81m\x8cx\x8d\x90\x81n \x96\xca\x82\xcc\x92T\x8d\xf5\x82\xf0"
            "\x93r\x92\x86\x82\xc5\x91\xc5\x82\xbf\x90\xd8\x82\xe8\x82\xdc\x82\xb5\x82\xbd");
}

void showCompletion(Run& run, const char* name) {
  // VRMLfile【%s】を作成しました: the VRML file has been created
  fprintf(run.console,
          "\x1b[2J\x1b[37m\x1b[02;17HVRMLfile\x81y%s\x81z\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc"
          "\x82\xb5\x82\xbd",
          name);
}

namespace {

struct FatalMessage {
  int code;
  const char* text;
};

const FatalMessage FatalMessages[] = {
    // データを書き込めません ファイル名を確かめてください: cannot write, check the file name
    {1,
     "\x1b[05;22H  \x83" "f\x81[\x83^\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9"
     "\x82\xf1 \x83t\x83@\x83" "C\x83\x8b\x96\xbc\x82\xf0\x8am\x82\xa9\x82\xdf\x82\xc4\x82\xad"
     "\x82\xbe\x82\xb3\x82\xa2"},
    // 大きすぎます(>50K)【中断】: too large, run aborted (raised by nothing)
    {2, "\x1b[05;22H  \x91\xe5\x82\xab\x82\xb7\x82\xac\x82\xdc\x82\xb7(>50K)\x81y\x92\x86\x92" "f\x81z"},
    // JWC_TEMP.TXTを読めません: the interchange file cannot be read
    {3, "\x1b[05;22H  JWC_TEMP.TXT\x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1"},
    // 計算上有効なデータが有りません: no usable data (raised by nothing)
    {4,
     "\x1b[05;22H  \x8cv\x8eZ\x8f\xe3\x97L\x8c\xf8\x82\xc8\x83" "f\x81[\x83^\x82\xaa\x97L\x82\xe8"
     "\x82\xdc\x82\xb9\x82\xf1"},
    // メモリーが足りません: not enough memory
    {5, "\x1b[05;22H  \x83\x81\x83\x82\x83\x8a\x81[\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
};

}  // namespace

int fatalError(FILE* console, int code) {
  for (const FatalMessage& m : FatalMessages)
    if (m.code == code) fputs(m.text, console);
  fflush(console);
  return FatalStatus;
}

int fatalError(Run& run, int code) { return fatalError(run.console, code); }
