// Console display: the status line on the top row, progress, warnings in red,
// the completion message and the fatal error messages. On the host's console
// no line ends are written and every text is placed with a cursor sequence;
// the Lines console and its plain lines (console_lines.cpp) take over where
// they are the style, and --quiet shows nothing.
#include "driver/console.h"

#include "driver/console_texts.h"
#include "driver/run.h"

namespace {

// The console's own lines, or none at all.
bool asLines(const Run& run) {
  return run.consoleStyle == ConsoleStyle::Lines || run.consoleStyle == ConsoleStyle::Plain;
}
bool quiet(const Run& run) { return run.consoleStyle == ConsoleStyle::Quiet; }

}  // namespace

void showStatusLine(Run& run) {
  if (quiet(run)) return;
  if (asLines(run)) {
    run.status.shown = true;
    return showLinesStatus(run);
  }
  const DrawingStore& d = run.drawing;
  FILE* c = run.console;
  fprintf(c, "\x1b[33m\x1b[1;1H" ZAF_TITLE "   ", d.settings.version);
  fprintf(c, "\x1b[33m\x1b[1;20H" ZAF_TEXTS "%d/%d       ", d.texts.count, TextCapacity);
  fprintf(c, "\x1b[33m\x1b[1;36H" ZAF_CIRCLES "%d/%d         ", d.circles.count, CircleCapacity);
  fprintf(c, "\x1b[33m\x1b[1;48H" ZAF_LINES "    /%d       ", LineRows);
  fprintf(c, "\x1b[33m\x1b[1;64HG:   L:        %%");
  showLineCount(run);
}

void showLineCount(Run& run) {
  if (quiet(run)) return;
  if (asLines(run)) return showLinesStatus(run);
  fprintf(run.console, "\x1b[1;53H%d", run.drawing.lines.count);
}

void showGroup(Run& run, int group) {
  if (quiet(run)) return;
  if (asLines(run)) {
    run.status.group = group;
    return showLinesStatus(run);
  }
  fprintf(run.console, "\x1b[1;66H%1X", group);
}

void showLayer(Run& run, int layer) {
  if (quiet(run)) return;
  if (asLines(run)) {
    run.status.layer = layer;
    return showLinesStatus(run);
  }
  fprintf(run.console, "\x1b[1;71H%1X", layer);
}

void showProgress(Run& run, float percent) {
  if (quiet(run)) return;
  if (asLines(run)) return showLinesProgress(run, percent);
  fprintf(run.console, "\x1b[1;75H%02.1f", static_cast<double>(percent));
}

void endStatusLine(Run& run) {
  if (quiet(run)) return;
  if (asLines(run)) return endLinesStatus(run);
  fprintf(run.console, "\x1b[33m\x1b[1;58H%21s", "");
}

void showWarnings(Run& run) {
  if (quiet(run)) return;
  if (asLines(run)) return showLinesWarnings(run);
  FILE* c = run.console;
  fprintf(c, "\x1b[31m");
  for (const WarningText& w : WarningTexts) {
    if (run.drawing.warnings.*w.flag == 0) continue;
    fprintf(c, "\x1b[%d;22H", w.row);
    fprintf(c, w.text, w.value);
  }
}

void showCompletion(Run& run, const char* name) {
  if (quiet(run)) return;
  if (asLines(run)) return showLinesCompletion(run, name);
  fprintf(run.console, "\x1b[2J\x1b[37m\x1b[02;17H" ZAF_COMPLETION, name);
}

namespace {

struct FatalMessage {
  int code;
  const char* text;
};

const FatalMessage FatalMessages[] = {
    // データを書き込めません ファイル名を確かめてください: cannot write, check the file name
    {1,
     "\x1b[05;22H  \x83"
     "f\x81[\x83^\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9"
     "\x82\xf1 \x83t\x83@\x83"
     "C\x83\x8b\x96\xbc\x82\xf0\x8am\x82\xa9\x82\xdf\x82\xc4\x82\xad"
     "\x82\xbe\x82\xb3\x82\xa2"},
    // 大きすぎます(>50K)【中断】: too large, run aborted (raised by nothing)
    {2,
     "\x1b[05;22H  \x91\xe5\x82\xab\x82\xb7\x82\xac\x82\xdc\x82\xb7(>50K)\x81y\x92\x86\x92"
     "f\x81z"},
    // JWC_TEMP.TXTを読めません: the interchange file cannot be read
    {3, "\x1b[05;22H  JWC_TEMP.TXT\x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1"},
    // 計算上有効なデータが有りません: no usable data (raised by nothing)
    {4,
     "\x1b[05;22H  \x8cv\x8eZ\x8f\xe3\x97L\x8c\xf8\x82\xc8\x83"
     "f\x81[\x83^\x82\xaa\x97L\x82\xe8"
     "\x82\xdc\x82\xb9\x82\xf1"},
    // メモリーが足りません: not enough memory
    {5,
     "\x1b[05;22H  \x83\x81\x83\x82\x83\x8a\x81[\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
};

}  // namespace

int fatalError(FILE* console, int code) {
  for (const FatalMessage& m : FatalMessages)
    if (m.code == code) fputs(m.text, console);
  fflush(console);
  return FatalStatus;
}

// The Lines console shows the message without its screen position, on a
// line of its own.
int fatalError(Run& run, int code) {
  if (quiet(run)) return FatalStatus;
  if (!asLines(run)) return fatalError(run.console, code);
  constexpr size_t Position = sizeof "\x1b[05;22H  " - 1;
  for (const FatalMessage& m : FatalMessages)
    if (m.code == code) showLinesFatal(run, m.text + Position);
  fflush(run.console);
  return FatalStatus;
}
