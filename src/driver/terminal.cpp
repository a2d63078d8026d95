// The console on a UTF-8 terminal: a stream over standard output that shows
// the Shift_JIS texts as UTF-8. Pipes, files and other character sets get the
// console bytes as they are; the VRML file never passes through here.
#include <cstring>

#include "drawing/drawing.h"
#include "driver/console.h"
#include "driver/run.h"
#include "platform/platform.h"

namespace {

// Every byte that is not ASCII, and every pair, becomes at most 3 UTF-8 bytes.
constexpr size_t OutRoom = 1024;
constexpr size_t OutMargin = 8;

struct Converted {
  char bytes[OutRoom];
  size_t length;
};

// One Shift_JIS character (1 or 2 bytes) as UTF-8; bytes the converter does
// not know are passed on as they are.
void convertCharacter(Converted& out, const char* character, size_t size) {
  size_t used = 0;
  size_t written =
      convertShiftJis(character, size, used, out.bytes + out.length, OutRoom - out.length);
  if (used != size) {
    memcpy(out.bytes + out.length, character, size);
    out.length += size;
    return;
  }
  out.length += written;
}

bool writeConverted(void* cookie, const char* data, size_t size) {
  Utf8Console& state = *static_cast<Utf8Console*>(cookie);
  if (state.asGiven) return writeTerminal(state.fd, data, size) == 0;
  Converted out;
  out.length = 0;
  for (size_t i = 0; i < size; ++i) {
    auto byte = static_cast<uint8_t>(data[i]);
    if (state.leadPending) {
      state.leadPending = false;
      const char pair[2] = {state.lead, data[i]};
      if (isTrailByte(byte)) {
        convertCharacter(out, pair, 2);
        continue;
      }
      convertCharacter(out, pair, 1);
    }
    if (byte < 0x80) {
      out.bytes[out.length++] = data[i];
    } else if (isLeadByte(byte)) {
      // A lead byte at the end of this write waits for its trail byte.
      state.leadPending = true;
      state.lead = data[i];
    } else {
      convertCharacter(out, data + i, 1);
    }
    if (out.length + OutMargin > OutRoom) {
      if (writeTerminal(state.fd, out.bytes, out.length) != 0) return false;
      out.length = 0;
    }
  }
  return writeTerminal(state.fd, out.bytes, out.length) == 0;
}

// A lead byte still waiting when the stream closes is shown as it is.
void closeConverted(void* cookie) {
  Utf8Console& state = *static_cast<Utf8Console*>(cookie);
  if (state.leadPending) writeTerminal(state.fd, &state.lead, 1);
  state.leadPending = false;
}

}  // namespace

FILE* openUtf8Console(Utf8Console& state, int fd) {
  if (!shiftJisConversionAvailable()) return nullptr;
  state.fd = fd;
  state.leadPending = false;
  state.lead = 0;
  state.asGiven = false;
  FILE* stream = openStreamOver(&state, writeConverted, closeConverted);
  if (stream == nullptr) return nullptr;
  // Buffered as standard output is on a terminal.
  setvbuf(stream, state.buffer, _IOLBF, sizeof state.buffer);
  return stream;
}

void writeFileName(FILE* console, Utf8Console* conversion, const char* name) {
  if (conversion != nullptr) {
    fflush(console);
    conversion->asGiven = true;
  }
  for (; *name != 0; ++name)
    fputc(static_cast<unsigned char>(*name) < 0x20 || *name == 0x7f ? '?' : *name, console);
  if (conversion != nullptr) {
    fflush(console);
    conversion->asGiven = false;
  }
}

bool consoleOnStandardError(const CommandLine& line) {
  return line.fileMode || line.toStandardOutput;
}

ConsoleSetup openConsole(Utf8Console& state, const CommandLine& line) {
  ConsoleSetup setup{stdout, ConsoleStyle::Host, ConsoleLanguage::Japanese, nullptr};
  const bool onErrors = consoleOnStandardError(line);
  int fd = onErrors ? standardErrorFile() : standardOutputFile();
  bool terminal = isTerminal(fd);
  switch (line.console) {
    case ConsoleChoice::Host: setup.style = ConsoleStyle::Host; break;
    case ConsoleChoice::Lines: setup.style = ConsoleStyle::Lines; break;
    case ConsoleChoice::Plain: setup.style = ConsoleStyle::Plain; break;
    case ConsoleChoice::Auto:
      setup.style = terminal        ? ConsoleStyle::Lines
                    : line.fileMode ? ConsoleStyle::Plain
                                    : ConsoleStyle::Host;
      break;
  }
  if (line.quiet) setup.style = ConsoleStyle::Quiet;
  if (onErrors) setup.stream = stderr;
  if (line.fileMode && setup.style != ConsoleStyle::Host && !localeIsJapanese())
    setup.language = ConsoleLanguage::English;
  // A terminal is readied for the escape sequences whatever it shows.
  TerminalText text = terminal ? startTerminal(fd) : TerminalText::AsTheyAre;
  bool convert = setup.language == ConsoleLanguage::Japanese &&
                 (text == TerminalText::Utf8 || setup.style == ConsoleStyle::Plain);
  if (!convert) return setup;
  fflush(setup.stream);
  FILE* stream = openUtf8Console(state, fd);
  if (stream == nullptr) return setup;
  setup.stream = stream;
  setup.conversion = &state;
  return setup;
}
