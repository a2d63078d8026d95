// Command-line options: "/" and a letter in either case; characters after the
// letter matter only for /F (a file name) and /C (colour digits).
#include <cctype>
#include <cerrno>
#include <cstring>

#include "driver/files.h"
#include "driver/reason.h"
#include "driver/run.h"
#include "platform/platform.h"

namespace {

// Each leading digit sets the next colour map entry, 1 to 6; anything else ends it.
void applyColourDigits(RunSettings& settings, const char* digits) {
  for (int entry = 1; entry <= 6 && digits[entry - 1] >= '0' && digits[entry - 1] <= '9'; ++entry)
    settings.colourMap[entry] = static_cast<uint8_t>(digits[entry - 1] - '0');
}

// Names the output file and creates it when missing; a name that does not
// fit, that is one of the inputs, or a file that cannot be opened ends the run.
bool applyFileName(Run& run, const char* name) {
  if (*name == 0) {
    reportReason("/F", "names no file");
    return false;
  }
  if (strlen(name) >= FileNameRoom) {
    reportReason(name, errorText(ENAMETOOLONG));
    return false;
  }
  strcpy(run.drawing.settings.fileName, name);
  // An input that does not exist yet is spared by its name: the probe would make it.
  return outputSparesInputs(name, run.interchangeName, run.configName) && probeOutputFile(name);
}

}  // namespace

bool applyOption(Run& run, const char* argument) {
  return argument[0] != '/' || applyOptionLetter(run, argument[1], argument + 2);
}

bool applyOptionLetter(Run& run, char letter, const char* rest) {
  RunSettings& s = run.drawing.settings;
  switch (toupper(static_cast<unsigned char>(letter))) {
    case 'L': s.handedness = -1; break;
    case 'J': s.noSjis = true; break;
    case 'E': s.lineRibbons = true; break;
    case 'F': return applyFileName(run, rest);
    case 'A': s.lineEnd = "\r"; break;
    case 'M': s.scaleFactor = 1.0f; break;
    case 'C': applyColourDigits(s, rest); break;
    default: break;
  }
  return true;
}
