// Reading the material configuration file: named records of colour,
// intensity, transparency and texture with the real size of one tile. A record
// is taken as far as it matches its pattern; the rest keeps its start values.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "drawing/drawing.h"
#include "drawing/numbers.h"

namespace {

// Appended to every record so that a record cut short still scans up to its
// first missing field.
constexpr const char* RecordTail = " , , , , , , , ";
constexpr int RecordTailLength = 15;

void skipBlanks(const char*& p) {
  while (isBlank(*p)) ++p;
}

bool literal(const char*& p, char c) {
  if (*p != c) return false;
  ++p;
  return true;
}

bool real(const char*& p, float& field) {
  double value = 0.0;
  if (!scanReal(p, value)) return false;
  field = f32(value);
  return true;
}

// Up to width bytes other than comma and space, at least one.
bool word(const char*& p, char* field, int width) {
  int n = 0;
  while (n < width && p[n] != 0 && p[n] != ',' && p[n] != ' ') ++n;
  if (n == 0) return false;
  memcpy(field, p, static_cast<size_t>(n));
  field[n] = 0;
  p += n;
  return true;
}

// name "," red "," green "," blue "," intensity "," transparency " , " texture
// " , " width "," height, taken as far as it matches.
void scanRecord(const char* p, ConfigRecord& record, char* texture, int textureWidth) {
  if (!word(p, record.name, ConfigNameRoom - 1)) return;
  float* numbers[] = {&record.red, &record.green, &record.blue, &record.intensity,
                      &record.transparency};
  for (float* number : numbers)
    if (!literal(p, ',') || !real(p, *number)) return;
  skipBlanks(p);
  if (!literal(p, ',')) return;
  skipBlanks(p);
  if (!word(p, texture, textureWidth)) return;
  skipBlanks(p);
  if (!literal(p, ',')) return;
  skipBlanks(p);
  if (!real(p, record.tileWidth)) return;
  if (!literal(p, ',')) return;
  real(p, record.tileHeight);
}

void readRecord(DrawingStore& drawing, const char* rest) {
  Configuration& config = drawing.config;
  ConfigRecord& record = config.record[config.count];
  record.texture[0] = 0;
  // The rest of the line without its line end, and the tail.
  char line[PieceRoom + RecordTailLength];
  size_t length = strlen(rest);
  if (length > 0 && rest[length - 1] == '\n') --length;
  memcpy(line, rest, length);
  memcpy(line + length, RecordTail, RecordTailLength + 1);
  char texture[sizeof line];
  texture[0] = 0;
  scanRecord(line, record, texture, static_cast<int>(sizeof texture) - 1);
  const float scale = drawing.settings.scaleFactor;
  record.tileWidth = f32(double(record.tileWidth) * scale);
  record.tileHeight = f32(double(record.tileHeight) * scale);
  texture[ConfigTextureRoom - 1] = 0;
  strcpy(record.texture, texture);
  if (strlen(record.texture) <= 1) record.tileWidth = record.tileHeight = 0.0f;
  ++config.count;
}

}  // namespace

int readConfigurationFile(DrawingStore& drawing, const char* path, const char** cause) {
  Configuration& config = drawing.config;
  for (ConfigRecord& record : config.record) {
    record = ConfigRecord{};
    record.red = record.green = record.blue = 0.5f;
  }
  config.count = 0;
  if (cause != nullptr) *cause = nullptr;
  const char* reason = nullptr;
  FILE* file = openRegularFile(path, &reason);
  if (file == nullptr) {
    if (cause != nullptr && errno != ENOENT) *cause = reason;
    return 0;
  }
  char piece[PieceRoom];
  long read = 0;
  for (int length;
       read < ConfigurationReadLimit && (length = readPiece(file, piece, PieceLength)) > 0;) {
    read += length;
    // A NUL byte ends what the piece holds.
    if (piece[0] != '/' || config.count == ConfigCapacity) continue;
    readRecord(drawing, piece + 1);
  }
  fclose(file);
  return 1;
}
