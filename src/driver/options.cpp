// Command-line options: "/" and a letter in either case; characters after the
// letter matter only for /F (a file name) and /C (colour digits).
#include <cctype>
#include <cstdio>
#include <cstring>

#include "driver/console.h"
#include "driver/run.h"

namespace {

// Each leading digit sets the next colour map entry, 1 to 6; anything else ends it.
void applyColourDigits(RunSettings& settings, const char* digits) {
  for (int entry = 1; entry <= 6 && digits[entry - 1] >= '0' && digits[entry - 1] <= '9'; ++entry)
    settings.colourMap[entry] = static_cast<uint8_t>(digits[entry - 1] - '0');
}

// Names the output file and creates it when missing; a name that does not
// fit, or a file that cannot be opened, ends the run.
void applyFileName(Run& run, const char* name) {
  if (strlen(name) >= FileNameRoom) fatalError(run, 1);
  strcpy(run.drawing.settings.fileName, name);
  FILE* probe = fopen(name, "ab");
  if (probe == nullptr) fatalError(run, 1);
  fclose(probe);
}

}  // namespace

void applyOption(Run& run, const char* argument) {
  if (argument[0] == '/') applyOptionLetter(run, argument[1], argument + 2);
}

void applyOptionLetter(Run& run, char letter, const char* rest) {
  RunSettings& s = run.drawing.settings;
  switch (toupper(static_cast<unsigned char>(letter))) {
    case 'L': s.handedness = -1; break;
    case 'J': s.noSjis = true; break;
    case 'E': s.lineRibbons = true; break;
    case 'F': applyFileName(run, rest); break;
    case 'A': s.lineEnd = "\r"; break;
    case 'M': s.scaleFactor = 1.0f; break;
    case 'C': applyColourDigits(s, rest); break;
    default: break;
  }
}
