// The console on a UTF-8 terminal: a stream over standard output that shows
// the Shift_JIS texts as UTF-8. Pipes, files and other character sets get the
// console bytes as they are; the VRML file never passes through here.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "drawing/drawing.h"
#include "driver/console.h"
#include "driver/run.h"

namespace {

// Every byte that is not ASCII, and every pair, becomes at most 3 UTF-8 bytes.
constexpr size_t OutRoom = 1024;
constexpr size_t OutMargin = 8;

struct Converted {
  char bytes[OutRoom];
  size_t length;
};

bool writeAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// One Shift_JIS character (1 or 2 bytes) as UTF-8; bytes the converter does
// not know are passed on as they are.
void convertCharacter(Utf8Console& state, Converted& out, const char* character, size_t size) {
  iconv_t cd = static_cast<iconv_t>(state.converter);
  char* in = const_cast<char*>(character);
  size_t inLeft = size;
  char* to = out.bytes + out.length;
  size_t toLeft = OutRoom - out.length;
  if (iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1) || inLeft != 0) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    memcpy(out.bytes + out.length, character, size);
    out.length += size;
    return;
  }
  out.length = OutRoom - toLeft;
}

ssize_t writeConverted(void* cookie, const char* data, size_t size) {
  Utf8Console& state = *static_cast<Utf8Console*>(cookie);
  Converted out;
  out.length = 0;
  for (size_t i = 0; i < size; ++i) {
    auto byte = static_cast<uint8_t>(data[i]);
    if (state.leadPending) {
      state.leadPending = false;
      const char pair[2] = {state.lead, data[i]};
      if (isTrailByte(byte)) {
        convertCharacter(state, out, pair, 2);
        continue;
      }
      convertCharacter(state, out, pair, 1);
    }
    if (byte < 0x80) {
      out.bytes[out.length++] = data[i];
    } else if (isLeadByte(byte)) {
      // A lead byte at the end of this write waits for its trail byte.
      state.leadPending = true;
      state.lead = data[i];
    } else {
      convertCharacter(state, out, data + i, 1);
    }
    if (out.length + OutMargin > OutRoom) {
      if (!writeAll(state.fd, out.bytes, out.length)) return -1;
      out.length = 0;
    }
  }
  if (!writeAll(state.fd, out.bytes, out.length)) return -1;
  return static_cast<ssize_t>(size);
}

// A lead byte still waiting when the stream closes is shown as it is.
int closeConverted(void* cookie) {
  Utf8Console& state = *static_cast<Utf8Console*>(cookie);
  if (state.leadPending) writeAll(state.fd, &state.lead, 1);
  state.leadPending = false;
  iconv_close(static_cast<iconv_t>(state.converter));
  return 0;
}

// The character set of the locale the environment names. The program's own
// locale stays "C", so that numbers keep their decimal point.
bool localeIsUtf8() {
  locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  bool utf8 = strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8;
}

}  // namespace

FILE* openUtf8Console(Utf8Console& state, int fd) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-8", "SHIFT_JIS");
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  state.converter = cd;
  state.fd = fd;
  state.leadPending = false;
  state.lead = 0;
  cookie_io_functions_t io{nullptr, writeConverted, nullptr, closeConverted};
  FILE* stream = fopencookie(&state, "w", io);
  if (stream == nullptr) {
    iconv_close(cd);
    return nullptr;
  }
  // Buffered as standard output is on a terminal.
  setvbuf(stream, state.buffer, _IOLBF, sizeof state.buffer);
  return stream;
}

FILE* openConsole(Utf8Console& state, ConsoleChoice choice, ConsoleStyle& style) {
  bool terminal = isatty(STDOUT_FILENO) != 0;
  style = choice == ConsoleChoice::Lines || (choice == ConsoleChoice::Auto && terminal) ? ConsoleStyle::Lines
                                                                                         : ConsoleStyle::Host;
  if (!terminal || !localeIsUtf8()) return stdout;
  fflush(stdout);
  FILE* stream = openUtf8Console(state, STDOUT_FILENO);
  return stream != nullptr ? stream : stdout;
}
