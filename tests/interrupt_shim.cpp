// Preloaded into the converter by the file-safety tests, to stop or signal it
// at a chosen moment instead of hoping a timer hits it there:
//   ZAF_SHIM_AT=print:N        at the N-th write of text to a file (not the console):
//                              a formatted one, or a piece of the scene's buffered text
//   ZAF_SHIM_AT=rename:NAME    just before a file is renamed to NAME (its last path part);
//                              NAME ending in "*" stands for every name that begins so
//   ZAF_SHIM_SIGNAL=S          the signal raised there (SIGSTOP lets the test resume it)
#include <dlfcn.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int signalToRaise() {
  const char* s = getenv("ZAF_SHIM_SIGNAL");
  return s != nullptr ? atoi(s) : 0;
}

// The argument of ZAF_SHIM_AT when it starts with kind, else nullptr.
const char* momentOf(const char* kind) {
  const char* at = getenv("ZAF_SHIM_AT");
  size_t n = strlen(kind);
  return at != nullptr && strncmp(at, kind, n) == 0 && at[n] == ':' ? at + n + 1 : nullptr;
}

long formattedWrites = 0;

void countWrite(FILE* stream) {
  if (const char* count = momentOf("print");
      count != nullptr && stream != stdout && stream != stderr)
    if (++formattedWrites == atol(count)) raise(signalToRaise());
}

}  // namespace

extern "C" int vfprintf(FILE* stream, const char* format, va_list args) {
  using Real = int (*)(FILE*, const char*, va_list);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "vfprintf"));
  countWrite(stream);
  return real(stream, format, args);
}

extern "C" size_t fwrite(const void* bytes, size_t size, size_t count, FILE* stream) {
  using Real = size_t (*)(const void*, size_t, size_t, FILE*);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fwrite"));
  countWrite(stream);
  return real(bytes, size, count, stream);
}

extern "C" int rename(const char* from, const char* to) {
  using Real = int (*)(const char*, const char*);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "rename"));
  if (const char* name = momentOf("rename")) {
    const char* slash = strrchr(to, '/');
    const char* last = slash != nullptr ? slash + 1 : to;
    size_t n = strlen(name);
    bool prefix = n > 0 && name[n - 1] == '*';
    if (prefix ? strncmp(last, name, n - 1) == 0 : strcmp(last, name) == 0) raise(signalToRaise());
  }
  return real(from, to);
}
