// The text of --help: what the converter reads and writes in its two modes,
// that its console speaks Japanese, every option of the table, and the exit
// statuses.
#include <cstring>

#include "driver/command_line.h"

namespace {

// Written with fputs, so a percent sign in it would need no doubling. It ends in the introduction
// to the options, because writeHelp prints the rows straight after it.
const char Opening[] =
    "Usage: zaf_vrml [OPTION]... [INPUT]...\n"
    "Converts a 2-D CAD drawing into a VRML 1.0 scene.\n"
    "\n"
    "Without INPUT, as the CAD program runs it: reads jwc_temp.txt and, when it\n"
    "exists, zaf_vrml.cfg in the current folder, writes zaf_vrml.wrl, and at the\n"
    "end of a complete run overwrites jwc_temp.txt with the word \"dummy\".\n"
    "With INPUT: reads the interchange file INPUT and never writes to it; the\n"
    "materials come from zaf_vrml.cfg in INPUT's folder, and the scene goes\n"
    "beside INPUT with the extension .wrl (plans/house.txt: plans/house.wrl).\n"
    "INPUT may be any path: /home/me/plan.txt is a file, not an option. A path\n"
    "that an option could be taken for (-x.txt, /plan.txt, /fs/plan.txt)\n"
    "follows '--'. An INPUT of - reads the drawing from standard input, and its\n"
    "scene goes to standard output unless -o names a file. Several INPUTs are\n"
    "converted each as alone, -j at a time, beside each INPUT or into\n"
    "--output-dir; -o is then a usage error. With --html, a page's link to\n"
    "another drawing's X.wrl or X.txt leads to X.html when the call writes it\n"
    "or it stands beside the page. Two outputs sent to standard output at once\n"
    "are a usage error.\n"
    "\n"
    "Without INPUT the console is standard output (standard error when an\n"
    "output is sent there) and speaks Japanese, as the CAD program shows it\n"
    "('man zaf_vrml' translates each text). With INPUT it is standard error,\n"
    "in English unless LC_ALL, LC_MESSAGES or LANG names Japanese, and\n"
    "standard output carries nothing but an output sent there. A fatal error\n"
    "and every warning are also told in English on standard error.\n"
    "\n"
    "Options: the CAD program passes the slash form, its letter in either case;\n"
    "the long form does the same.\n";

const char Closing[] =
    "\n"
    "Exit status: 0 when the scene was written completely; 1 after a fatal error\n"
    "(its message on the console, its cause on standard error); 2 after a usage\n"
    "error, when nothing was read or written; 3 with INPUT when the files were\n"
    "written but the drawing did not fit whole (a warning on standard error\n"
    "says what was left out), unless --allow-drops. With several INPUTs: 1 when\n"
    "any failed, else 3 when any left something out, else 0.\n";

// The option's forms as the first column shows them: "/C<DIGITS>, --colours=DIGITS".
void formsOf(const OptionRow& row, char* out, size_t room) {
  // Both stay empty for a row without that form, so the final snprintf can join them
  // unconditionally.
  char slash[32] = "";
  char shortForm[8] = "";
  if (row.slashLetter != 0) {
    // A row with a slash letter and a value needs a valueName: only the long form below replaces a
    // null one with an empty string.
    if (row.value == OptionValue::None)
      snprintf(slash, sizeof slash, "/%c, ", row.slashLetter);
    else
      snprintf(slash, sizeof slash, "/%c<%s>, ", row.slashLetter, row.valueName);
  }
  if (row.shortName != 0) snprintf(shortForm, sizeof shortForm, "-%c, ", row.shortName);
  // An optional value opens its bracket here and closes it after the value name, which gives
  // --name[=VALUE].
  const char* equals = row.value == OptionValue::Required   ? "="
                       : row.value == OptionValue::Optional ? "[="
                                                            : "";
  const char* closing = row.value == OptionValue::Optional ? "]" : "";
  snprintf(out, room, "%s%s--%s%s%s%s", slash, shortForm, row.longName, equals,
           row.valueName != nullptr ? row.valueName : "", closing);
}

constexpr int HelpColumn = 24;  // where the explanations begin

}  // namespace

void writeHelp(FILE* out) {
  fputs(Opening, out);
  // The settings (the host's letters) first, then the outputs, then the rest.
  int order[64];
  // Each row lands in order exactly once: the first and last loops split the rows below
  // OptionRowCount by their action, and the middle one takes the remainder. The array therefore
  // needs room for allOptionRowCount() entries.
  int count = 0;
  for (int r = 0; r < OptionRowCount; ++r)
    if (OptionRows[r].action == OptionAction::Letter) order[count++] = r;
  for (int r = OptionRowCount; r < allOptionRowCount(); ++r) order[count++] = r;
  for (int r = 0; r < OptionRowCount; ++r)
    if (OptionRows[r].action != OptionAction::Letter) order[count++] = r;
  for (int i = 0; i < count; ++i) {
    const OptionRow& row = optionRowAt(order[i]);
    // A row without help text stays out of the listing altogether.
    if (row.help == nullptr) continue;
    char forms[96];
    formsOf(row, forms, sizeof forms);
    // The width includes the two leading spaces. Up to 22 leaves a gap of at least two before
    // column 24; "/C<DIGITS>, --colours=DIGITS" comes to 30 and so moves its explanation down.
    int width = fprintf(out, "  %s", forms);
    // Forms too wide for the first column put the explanation on the next line.
    if (width + 2 > HelpColumn) {
      fputc('\n', out);
      // The new line starts at column 0, so the padding below becomes the full 24.
      width = 0;
    }
    // An empty string in a field of this width prints just the padding, here 2 to 24 spaces.
    fprintf(out, "%*s", HelpColumn - width, "");
    for (const char* c = row.help; *c != 0; ++c) {
      fputc(*c, out);
      // Later lines of an explanation align under its first. A help text should not end in a
      // newline, or a line of bare padding would follow.
      if (*c == '\n') fprintf(out, "%*s", HelpColumn, "");
    }
    fputc('\n', out);
  }
  // The last row has ended its own line, so the newline that opens Closing shows as a blank line.
  fputs(Closing, out);
}
