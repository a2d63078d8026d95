// The Lines console, as a program on a terminal talks: one status line at the
// cursor, rewritten in place after a carriage return while the run goes on,
// then the warnings and the completion message as ordinary lines that stay.
// No cursor positions and no screen clear; every colour is reset at its end.
// Its plain form, for a log, writes the status line once, at the end, and no
// colours. In English the warnings are those of the run's report.
#include <csignal>
#include <cstring>

#include "driver/console.h"
#include "driver/console_texts.h"
#include "driver/run.h"
#include "platform/platform.h"

namespace {

char digitOf(int value) { return value < 0 ? ' ' : "0123456789ABCDEF"[value & 15]; }

// The run whose status line stands unfinished on the screen: a message to
// standard error must first end it, or it would be written onto it. There is
// one terminal, so there is one such line.
Run* unfinishedLine = nullptr;
// The same, for a signal handler: the status line's descriptor, or -1.
volatile sig_atomic_t unfinishedLineFd = -1;

void finishLine(Run& run) {
  fputs("\x1b[0m\n", run.console);
  run.status.shown = false;
  if (unfinishedLine == &run) unfinishedLine = nullptr;
  unfinishedLineFd = -1;
}

}  // namespace

void endConsoleLine() {
  if (unfinishedLine == nullptr) return;
  FILE* console = unfinishedLine->console;
  finishLine(*unfinishedLine);
  fflush(console);
}

void forgetConsoleLine(Run& run) {
  if (unfinishedLine == &run) unfinishedLine = nullptr;
  unfinishedLineFd = -1;
}

void endConsoleLineOnSignal() {
  int fd = unfinishedLineFd;
  if (fd < 0) return;
  static const char End[] = "\x1b[0m\n";
  // Nothing more can be done for the screen here when it fails.
  writeAllBytes(fd, End, sizeof End - 1);
}

int columnsOf(const char* text) {
  int columns = 0;
  for (int at = 0, size; (size = characterLength(text + at)) != 0; at += size) columns += size;
  return columns;
}

void cutToColumns(char* text, int columns) {
  int at = 0;
  for (int size; (size = characterLength(text + at)) != 0 && at + size <= columns;) at += size;
  text[at] = 0;
}

namespace {

// A terminal that does not say how wide it is is taken as the usual 80 columns.
constexpr int UsualColumns = 80;

// The status line's forms, widest first: the title goes first, then the
// capacities, then the group and layer; the progress stays to the last.
// Every form has fixed widths, so a rewrite covers the one before.
void formatJapaneseStatus(const Run& run, int form, char* text, size_t room) {
  const DrawingStore& d = run.drawing;
  const StatusLine& s = run.status;
  auto percent = static_cast<double>(s.progress);
  char group = digitOf(s.group), layer = digitOf(s.layer);
  switch (form) {
    case 0:
      snprintf(text, room,
               ZAF_TITLE " " ZAF_TEXTS "%4d/%d " ZAF_CIRCLES "%3d/%d " ZAF_LINES
                         "%4d/%d G:%c L:%c %5.1f%%",
               d.settings.version, d.texts.count, TextCapacity, d.circles.count, CircleCapacity,
               d.lines.count, LineRows, group, layer, percent);
      return;
    case 1:
      snprintf(text, room,
               ZAF_TEXTS "%4d/%d " ZAF_CIRCLES "%3d/%d " ZAF_LINES "%4d/%d G:%c L:%c %5.1f%%",
               d.texts.count, TextCapacity, d.circles.count, CircleCapacity, d.lines.count,
               LineRows, group, layer, percent);
      return;
    case 2:
      snprintf(text, room, ZAF_TEXTS "%4d " ZAF_CIRCLES "%3d " ZAF_LINES "%4d G:%c L:%c %5.1f%%",
               d.texts.count, d.circles.count, d.lines.count, group, layer, percent);
      return;
    case 3:
      snprintf(text, room, ZAF_TEXTS "%4d " ZAF_CIRCLES "%3d " ZAF_LINES "%4d %5.1f%%",
               d.texts.count, d.circles.count, d.lines.count, percent);
      return;
    default: snprintf(text, room, "%5.1f%%", percent); return;
  }
}

void formatEnglishStatus(const Run& run, int form, char* text, size_t room) {
  const DrawingStore& d = run.drawing;
  const StatusLine& s = run.status;
  auto percent = static_cast<double>(s.progress);
  char group = digitOf(s.group), layer = digitOf(s.layer);
  switch (form) {
    case 0:
      snprintf(text, room, "zaf_vrml %s texts:%4d/%d circles:%3d/%d lines:%4d/%d G:%c L:%c %5.1f%%",
               d.settings.version, d.texts.count, TextCapacity, d.circles.count, CircleCapacity,
               d.lines.count, LineRows, group, layer, percent);
      return;
    case 1:
      snprintf(text, room, "texts:%4d/%d circles:%3d/%d lines:%4d/%d G:%c L:%c %5.1f%%",
               d.texts.count, TextCapacity, d.circles.count, CircleCapacity, d.lines.count,
               LineRows, group, layer, percent);
      return;
    case 2:
      snprintf(text, room, "texts:%4d circles:%3d lines:%4d G:%c L:%c %5.1f%%", d.texts.count,
               d.circles.count, d.lines.count, group, layer, percent);
      return;
    case 3:
      snprintf(text, room, "texts:%4d lines:%4d %5.1f%%", d.texts.count, d.lines.count, percent);
      return;
    default: snprintf(text, room, "%5.1f%%", percent); return;
  }
}

void formatStatus(const Run& run, int form, char* text, size_t room) {
  if (run.consoleLanguage == ConsoleLanguage::English)
    return formatEnglishStatus(run, form, text, room);
  formatJapaneseStatus(run, form, text, room);
}
constexpr int StatusForms = 5;

}  // namespace

// The line never reaches the terminal's last column, where a terminal would
// wrap it onto a new row that the next carriage return cannot take back.
void showLinesStatus(Run& run) {
  StatusLine& s = run.status;
  if (!s.shown || run.consoleStyle == ConsoleStyle::Plain) return;
  int fd = fileOfStream(run.console) >= 0 ? fileOfStream(run.console) : standardOutputFile();
  int width = terminalColumns(fd);
  if (width <= 0) width = UsualColumns;
  char text[sizeof s.drawn];
  for (int form = 0; form < StatusForms; ++form) {
    formatStatus(run, form, text, sizeof text);
    if (columnsOf(text) < width) break;
  }
  cutToColumns(text, width - 1);
  unfinishedLine = &run;
  unfinishedLineFd = fd;
  if (strcmp(text, s.drawn) == 0) return;
  strcpy(s.drawn, text);
  int columns = columnsOf(text);
  // A narrower form than the last one leaves the rest of that one to erase.
  bool erase = columns < s.drawnColumns;
  s.drawnColumns = columns;
  // Written at once: the line has no line end that would flush it.
  fprintf(run.console, "\r\x1b[33m%s%s", text, erase ? "\x1b[K" : "");
  fflush(run.console);
}

// The figure the loop finder computes can fall back while lines are added;
// the one shown only grows, up to 100.
void showLinesProgress(Run& run, float percent) {
  StatusLine& s = run.status;
  if (percent > 100.0f) percent = 100.0f;
  if (!(percent > s.progress)) return;
  // Most calls move the figure by less than the tenth it is shown with.
  bool sameTenth =
      static_cast<int>(percent * 10.0f + 0.5f) == static_cast<int>(s.progress * 10.0f + 0.5f);
  s.progress = percent;
  if (!sameTenth) showLinesStatus(run);
}

// The run is complete: the status line shows 100 % and stays as a line.
void endLinesStatus(Run& run) {
  StatusLine& s = run.status;
  if (!s.shown) return;
  s.progress = 100.0f;
  if (run.consoleStyle == ConsoleStyle::Plain) {
    char text[sizeof s.drawn];
    formatStatus(run, 0, text, sizeof text);
    fprintf(run.console, "%s\n", text);
    s.shown = false;
    return;
  }
  showLinesStatus(run);
  finishLine(run);
}

// A fatal error's message as a red line of its own, after the status line.
// In English the cause on standard error says it all.
void showLinesFatal(Run& run, const char* message) {
  if (run.status.shown && run.consoleStyle == ConsoleStyle::Lines) finishLine(run);
  run.status.shown = false;
  if (run.consoleLanguage == ConsoleLanguage::English) return;
  if (run.consoleStyle == ConsoleStyle::Plain)
    fprintf(run.console, "%s\n", message);
  else
    fprintf(run.console, "\x1b[31m%s\x1b[0m\n", message);
}

void showLinesWarnings(Run& run) {
  if (run.consoleLanguage == ConsoleLanguage::English) return;
  bool coloured = run.consoleStyle == ConsoleStyle::Lines;
  for (const WarningText& w : WarningTexts) {
    if (run.drawing.warnings.*w.flag == 0) continue;
    if (coloured) fputs("\x1b[31m", run.console);
    fprintf(run.console, w.text, w.value);
    fputs(coloured ? "\x1b[0m\n" : "\n", run.console);
  }
}

// The name as the user gave it (a control byte shown as '?', so that no file
// name can drive the terminal), between the texts of the message.
void showLinesCompletion(Run& run, const char* name) {
  if (run.consoleLanguage == ConsoleLanguage::English) {
    fputs("zaf_vrml: created the VRML file ", run.console);
    writeFileName(run.console, nullptr, name);
    fputs("\n", run.console);
    return;
  }
  fputs(ZAF_COMPLETION_BEFORE, run.console);
  writeFileName(run.console, run.consoleConversion, name);
  fputs(ZAF_COMPLETION_AFTER "\n", run.console);
}
