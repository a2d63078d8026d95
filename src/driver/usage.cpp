// The two questions the command line can ask: "--help" shows what the
// converter reads and writes and its options, "--version" its version.
#include <cstring>

#include "driver/console.h"

namespace {

const char UsageText[] =
    "Usage: zaf_vrml [/L] [/J] [/E] [/F<file>] [/A] [/M] [/C<dddddd>]\n"
    "                [--gltf[=<file>]] [--html[=<file>]]\n"
    "       zaf_vrml --help | --version\n"
    "\n"
    "Converts the 2-D drawing in jwc_temp.txt, in the current directory, into a\n"
    "VRML 1.0 scene, with the materials of zaf_vrml.cfg when that file exists.\n"
    "The scene is written to zaf_vrml.wrl, or to the file named with /F. At the\n"
    "end of a complete run jwc_temp.txt is overwritten with the word \"dummy\".\n"
    "\n"
    "Options (the letter in either case; other arguments are ignored):\n"
    "  /L          left-handed coordinates: heights point the other way\n"
    "  /J          no Shift_JIS text in the scene's names and comments\n"
    "  /E          lines become narrow ribbons instead of line sets\n"
    "  /F<file>    write the scene to <file> (created at once if missing)\n"
    "  /A          end the scene's lines with CR instead of CR LF\n"
    "  /M          drawing units are scene units (default: millimetres to metres)\n"
    "  /C<dddddd>  colour numbers 1 to 6 are drawn in the colours of the digits\n"
    "  --gltf[=<file>]\n"
    "              also write the scene as glTF 2.0: to a .glb named like the\n"
    "              scene, or to <file>; a name ending in .gltf gives the JSON form\n"
    "  --html[=<file>] also write a page (.html) to walk through it in a browser\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 after a complete run, 1 after an error (its message is shown).\n";

}  // namespace

bool answerQuestion(int argc, const char* const* argv, const char* version, FILE* out) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--help") == 0) {
      fputs(UsageText, out);
      return true;
    }
    if (strcmp(argv[i], "--version") == 0) {
      fprintf(out, "zaf_vrml %s\n", version);
      return true;
    }
  }
  return false;
}
