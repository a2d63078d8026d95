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
  size_t written = convertShiftJis(character, size, used, out.bytes + out.length, OutRoom - out.length);
  if (used != size) {
    memcpy(out.bytes + out.length, character, size);
    out.length += size;
    return;
  }
  out.length += written;
}

bool writeConverted(void* cookie, const char* data, size_t size) {
  Utf8Console& state = *static_cast<Utf8Console*>(cookie);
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
  FILE* stream = openStreamOver(&state, writeConverted, closeConverted);
  if (stream == nullptr) return nullptr;
  // Buffered as standard output is on a terminal.
  setvbuf(stream, state.buffer, _IOLBF, sizeof state.buffer);
  return stream;
}

FILE* openConsole(Utf8Console& state, ConsoleChoice choice, ConsoleStyle& style) {
  bool terminal = isTerminal(standardOutputFile());
  style = choice == ConsoleChoice::Lines || (choice == ConsoleChoice::Auto && terminal) ? ConsoleStyle::Lines
                                                                                         : ConsoleStyle::Host;
  if (!terminal || startTerminal(standardOutputFile()) != TerminalText::Utf8) return stdout;
  fflush(stdout);
  FILE* stream = openUtf8Console(state, standardOutputFile());
  return stream != nullptr ? stream : stdout;
}
