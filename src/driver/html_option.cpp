// The page option: "--html" writes the walk-through page beside the VRML file,
// named like it; "--html=FILE" names the page. A build without the viewer
// refuses it before anything is read or written.
#include <cstdio>
#include <cstring>

#include "driver/console.h"
#include "driver/run.h"
#include "html/html.h"

bool applyHtmlOption(Run& run, const char* argument) {
  static const char Option[] = "--html";
  size_t n = strlen(Option);
  if (strncmp(argument, Option, n) != 0 || (argument[n] != 0 && argument[n] != '=')) return false;
  if (!htmlViewerBuilt()) {
    fputs(HtmlViewerMissing, stderr);
    fatalError(run, 1);
  }
  HtmlRequest& request = run.html;
  request.wanted = true;
  request.named = argument[n] == '=';
  request.name[0] = 0;
  if (request.named) {
    // A name that does not fit is refused as /F refuses one.
    if (strlen(argument + n + 1) >= FileNameRoom) fatalError(run, 1);
    strcpy(request.name, argument + n + 1);
  }
  return true;
}
