// The I/O floor of a conversion: what any converter of a drawing into a given
// VRML file must at least spend, reading the drawing and printing the same
// file through stdio, with none of the converter's own work. Not part of the tests.
//
//   zaf_io_floor --prepare SCENE.wrl LIST     splits a finished scene into text and numbers
//   zaf_io_floor DRAWING LIST COPY            reads the drawing, prints the numbers with printf
//   zaf_io_floor --whole DRAWING SCENE.wrl COPY   reads the drawing, writes the bytes whole
//
// Both forms read the drawing line by line through stdio and convert every
// number on it with strtod, as the converter's reader does; then write COPY,
// flush it and sync it to the disk, as the converter does with its scene.
// COPY must equal SCENE.wrl byte for byte (cmp SCENE.wrl COPY).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// How a number of the scene is printed: the conversions of the VRML writer.
enum NumberKind : uint8_t { SixDecimals, TwoDecimals, Integer, NoNumber };

const char* const KindFormat[] = {"%f", "%.2f", "%d"};

// The scene as the printf form prints it: before each number, a run of text.
// The last item is NoNumber, with the text after the last number.
struct NumberList {
  std::string text;                 // every text run, one after another
  std::vector<uint32_t> runLength;  // the text before each item
  std::vector<uint8_t> kind;
  std::vector<double> value;
};

// A file's bytes in one read, into a buffer of its size.
bool readWhole(const char* path, std::string& bytes) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return false;
  bool ok = fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? ftell(file) : -1;
  ok = size >= 0 && fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(size_t(size));
    ok = fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  fclose(file);
  return ok;
}

bool isWordByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '.';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number that starts at s[at], when it is one that a conversion of the
// writer prints: an optional minus, digits, and none, two or six decimals,
// standing alone (no letter, digit or point beside it), and printed back the
// same. Returns its length, 0 for none.
size_t numberAt(const std::string& s, size_t at, NumberKind& kind, double& value) {
  if (at > 0 && isWordByte(s[at - 1])) return 0;
  size_t end = at;
  if (s[end] == '-') ++end;
  size_t digits = end;
  while (end < s.size() && isDigit(s[end])) ++end;
  if (end == digits) return 0;
  size_t decimals = 0;
  if (end + 1 < s.size() && s[end] == '.' && isDigit(s[end + 1])) {
    size_t point = ++end;
    while (end < s.size() && isDigit(s[end])) ++end;
    decimals = end - point;
    if (decimals != 2 && decimals != 6) return 0;
  }
  if (end < s.size() && isWordByte(s[end])) return 0;
  kind = decimals == 6 ? SixDecimals : decimals == 2 ? TwoDecimals : Integer;
  std::string token = s.substr(at, end - at);
  value = strtod(token.c_str(), nullptr);
  char printed[400];
  if (kind == Integer) {
    if (value < -2147483648.0 || value > 2147483647.0) return 0;
    snprintf(printed, sizeof printed, "%d", int(value));
  } else {
    snprintf(printed, sizeof printed, KindFormat[kind], value);
  }
  return token == printed ? end - at : 0;
}

int prepare(const char* scenePath, const char* listPath) {
  std::string scene;
  if (!readWhole(scenePath, scene)) {
    fprintf(stderr, "zaf_io_floor: cannot read %s\n", scenePath);
    return 1;
  }
  NumberList list;
  size_t runStart = 0;
  for (size_t at = 0; at < scene.size();) {
    NumberKind kind = NoNumber;
    double value = 0;
    size_t length = (isDigit(scene[at]) || scene[at] == '-') ? numberAt(scene, at, kind, value) : 0;
    if (length == 0) {
      ++at;
      continue;
    }
    list.text.append(scene, runStart, at - runStart);
    list.runLength.push_back(uint32_t(at - runStart));
    list.kind.push_back(kind);
    list.value.push_back(value);
    at += length;
    runStart = at;
  }
  list.text.append(scene, runStart, std::string::npos);
  list.runLength.push_back(uint32_t(scene.size() - runStart));
  list.kind.push_back(NoNumber);
  list.value.push_back(0);

  FILE* out = fopen(listPath, "wb");
  if (out == nullptr) {
    fprintf(stderr, "zaf_io_floor: cannot write %s\n", listPath);
    return 1;
  }
  uint64_t counts[2] = {list.text.size(), list.kind.size()};
  fwrite(counts, sizeof counts, 1, out);
  fwrite(list.text.data(), 1, list.text.size(), out);
  fwrite(list.runLength.data(), sizeof(uint32_t), list.runLength.size(), out);
  fwrite(list.kind.data(), 1, list.kind.size(), out);
  fwrite(list.value.data(), sizeof(double), list.value.size(), out);
  if (fclose(out) != 0) return 1;
  long numbers[3] = {0, 0, 0};
  for (uint8_t k : list.kind)
    if (k != NoNumber) ++numbers[k];
  fprintf(stderr,
          "%s: %zu bytes, %ld numbers of %%f, %ld of %%.2f, %ld of %%d, %zu bytes of text\n",
          scenePath, scene.size(), numbers[SixDecimals], numbers[TwoDecimals], numbers[Integer],
          list.text.size());
  return 0;
}

bool loadList(const char* path, NumberList& list) {
  FILE* in = fopen(path, "rb");
  if (in == nullptr) return false;
  uint64_t counts[2] = {0, 0};
  bool ok = fread(counts, sizeof counts, 1, in) == 1;
  if (ok) {
    list.text.resize(counts[0]);
    list.runLength.resize(counts[1]);
    list.kind.resize(counts[1]);
    list.value.resize(counts[1]);
    ok = fread(list.text.data(), 1, counts[0], in) == counts[0] &&
         fread(list.runLength.data(), sizeof(uint32_t), counts[1], in) == counts[1] &&
         fread(list.kind.data(), 1, counts[1], in) == counts[1] &&
         fread(list.value.data(), sizeof(double), counts[1], in) == counts[1];
  }
  fclose(in);
  return ok;
}

// Reads the drawing through stdio line by line and converts every number
// on each line with strtod; returns the sum, which the caller keeps.
double readDrawing(const char* path, bool& ok) {
  FILE* in = fopen(path, "rb");
  ok = in != nullptr;
  if (!ok) return 0;
  char line[1024];
  double sum = 0;
  while (fgets(line, sizeof line, in) != nullptr) {
    const char* p = line;
    while (*p != 0) {
      char* end = nullptr;
      double v = strtod(p, &end);
      if (end == p) {
        ++p;
        continue;
      }
      sum += v;
      p = end;
    }
  }
  fclose(in);
  return sum;
}

// Flushes the copy, syncs it to the disk and closes it, as the converter
// does with its scene.
int finish(FILE* out) {
  if (fflush(out) != 0 || fsync(fileno(out)) != 0) return 1;
  return fclose(out) == 0 ? 0 : 1;
}

volatile double keep;

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "--prepare") == 0) return prepare(argv[2], argv[3]);
  const bool whole = argc == 5 && strcmp(argv[1], "--whole") == 0;
  if (argc != 4 && !whole) {
    fprintf(stderr,
            "usage: %s --prepare SCENE.wrl LIST\n"
            "       %s DRAWING LIST COPY\n"
            "       %s --whole DRAWING SCENE.wrl COPY\n",
            argv[0], argv[0], argv[0]);
    return 2;
  }
  const char* drawing = argv[whole ? 2 : 1];
  const char* source = argv[whole ? 3 : 2];
  const char* copy = argv[whole ? 4 : 3];
  bool read = false;
  keep = readDrawing(drawing, read);
  if (!read) {
    fprintf(stderr, "zaf_io_floor: cannot read %s\n", drawing);
    return 1;
  }
  std::string bytes;
  NumberList list;
  if (whole ? !readWhole(source, bytes) : !loadList(source, list)) {
    fprintf(stderr, "zaf_io_floor: cannot read %s\n", source);
    return 1;
  }
  FILE* out = fopen(copy, "wb");
  if (out == nullptr) {
    fprintf(stderr, "zaf_io_floor: cannot write %s\n", copy);
    return 1;
  }
  if (whole) {
    fwrite(bytes.data(), 1, bytes.size(), out);
    return finish(out);
  }
  const char* text = list.text.data();
  for (size_t i = 0; i < list.kind.size(); ++i) {
    fwrite(text, 1, list.runLength[i], out);
    text += list.runLength[i];
    switch (list.kind[i]) {
      case SixDecimals: fprintf(out, "%f", list.value[i]); break;
      case TwoDecimals: fprintf(out, "%.2f", list.value[i]); break;
      case Integer: fprintf(out, "%d", int(list.value[i])); break;
      default: break;
    }
  }
  return finish(out);
}
