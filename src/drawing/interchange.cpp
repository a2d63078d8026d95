// Reading the host's interchange file into the drawing store: header values,
// names, current attributes, and the lines, circles, texts and points, each
// coordinate multiplied by the scale factor as it is stored.
#include <cstdio>
#include <cstring>

#include "drawing/drawing.h"
#include "drawing/numbers.h"

namespace {

// Where the scan of a record's values starts: character n counted from 1, or
// the end of the content when the line is shorter.
const char* scanStart(const char* line, int n) {
  size_t length = strlen(line);
  size_t offset = static_cast<size_t>(n - 1);
  return line + (offset < length ? offset : length);
}

// Reads up to count reals; stops at the first that is not a number.
int scanReals(const char*& p, double* values, int count) {
  int read = 0;
  while (read < count && scanReal(p, values[read])) ++read;
  return read;
}

// A value as the reader stores it: read as a float, then scaled.
float scaled(const DrawingStore& drawing, double value) {
  return f32(double(f32(value)) * drawing.settings.scaleFactor);
}

void countElement(DrawingStore& drawing) {
  ++drawing.groups[drawing.current.group].elementCount;
  ++drawing.layers[drawing.current.group][drawing.current.layer].elementCount;
}

uint8_t byteOf(int value) { return static_cast<uint8_t>(value); }

// An attribute record: the integer read replaces the current value.
void readAttribute(const char* line, int& attribute) {
  const char* p = scanStart(line, 3);
  int value = 0;
  if (scanInteger(p, value)) attribute = value;
}

// Appends the rest of the record to a name, drops the last byte (normally
// the line end) and keeps as many whole characters as fit in room - 1 bytes.
void appendName(char* name, int room, const char* rest) {
  char whole[GroupNameRoom + PieceRoom];
  size_t kept = strlen(name);
  size_t added = strlen(rest);
  memcpy(whole, name, kept);
  memcpy(whole + kept, rest, added);
  size_t length = kept + added;
  if (length > 0) --length;
  whole[length] = 0;
  int used = 0;
  for (;;) {
    int size = characterLength(whole + used);
    if (size == 0 || used + size > room - 1) break;
    used += size;
  }
  memcpy(name, whole, static_cast<size_t>(used));
  name[used] = 0;
}

void readGroupOrLayer(DrawingStore& drawing, const char* line, float& referenceScale) {
  CurrentAttributes& current = drawing.current;
  bool isGroup = line[1] == 'g';
  if (line[2] == 'n') {
    const char* rest = scanStart(line, 4);
    if (isGroup)
      appendName(drawing.groups[current.group].name, GroupNameRoom, rest);
    else
      appendName(drawing.layers[current.group][current.layer].name, LayerNameRoom, rest);
    return;
  }
  const char* p = scanStart(line, 3);
  int value = 0;
  bool read = scanHexInteger(p, value);
  // A number outside the 16 groups or layers selects nothing.
  if (read && (value < 0 || value >= GroupCount)) return;
  if (!isGroup) {
    if (read) current.layer = value;
    return;
  }
  if (read) current.group = value;
  if (referenceScale == 0.0f) referenceScale = drawing.groups[current.group].scale;
}

void readLine(DrawingStore& drawing, const char* line, float referenceScale) {
  LineTable& lines = drawing.lines;
  const CurrentAttributes& current = drawing.current;
  if (lines.count >= MaxLines) {
    ++drawing.drops.lines;
    return;
  }
  // Lines of a group drawn at another scale than the reference are left out.
  if (drawing.groups[current.group].scale != referenceScale) return;
  const char* p = scanStart(line, 2);
  double v[4];
  if (scanReals(p, v, 4) < 4) return;
  int i = lines.count;
  lines.x1[i] = scaled(drawing, v[0]);
  lines.y1[i] = scaled(drawing, v[1]);
  lines.x2[i] = scaled(drawing, v[2]);
  lines.y2[i] = scaled(drawing, v[3]);
  lines.group[i] = byteOf(current.group);
  lines.layer[i] = byteOf(current.layer);
  lines.lineType[i] = byteOf(current.lineType);
  lines.colour[i] = byteOf(current.colour);
  ++lines.count;
  if (lines.lineType[i] == 9) ++lines.type9Count;
  countElement(drawing);
}

void readCircle(DrawingStore& drawing, const char* line) {
  CircleTable& circles = drawing.circles;
  const CurrentAttributes& current = drawing.current;
  const char* p = scanStart(line, 3);
  double v[7] = {0, 0, 0, 0.0, 0.0, 1.0, 0.0};
  if (scanReals(p, v, 7) < 3) return;
  CircleRecord& c = circles.record[circles.count];
  c.x = scaled(drawing, v[0]);
  c.y = scaled(drawing, v[1]);
  c.radius = scaled(drawing, v[2]);
  c.start = f32(v[3]);
  c.end = f32(v[4]);
  c.flattening = f32(v[5]);
  c.rotation = f32(v[6]);
  c.group = byteOf(current.group);
  c.layer = byteOf(current.layer);
  c.lineType = byteOf(current.lineType);
  c.colour = byteOf(current.colour);
  if (++circles.count == CircleCapacity) {
    circles.count = CircleCapacity - 1;
    ++drawing.drops.circles;  // this circle went into the spare slot and is lost
  }
  countElement(drawing);
}

char textKind(char letter) {
  if (letter != 0 && strchr("2zktporsvh", letter) != nullptr) return letter;
  return 'h';
}

void readText(DrawingStore& drawing, const char* line) {
  TextTable& texts = drawing.texts;
  const CurrentAttributes& current = drawing.current;
  const char* p = scanStart(line, 4);
  double v[4];
  if (scanReals(p, v, 4) < 4) return;
  while (isBlank(*p)) ++p;
  if (*p != '"') return;
  const char* text = p + 1;
  // The text ends at a "|" that is a character of its own, or at the end of
  // the line; the last whole character before that end is dropped.
  int length = 0;
  int last = 0;
  for (;;) {
    int size = characterLength(text + length);
    if (size == 0 || (size == 1 && text[length] == '|')) break;
    last = length;
    length += size;
  }
  length = last;
  TextRecord& r = texts.record[texts.count];
  r.font = byteOf(current.font);
  r.group = byteOf(current.group);
  r.layer = byteOf(current.layer);
  r.kind = textKind(line[1]);
  r.x = scaled(drawing, v[0]);
  r.y = scaled(drawing, v[1]);
  r.dx = scaled(drawing, v[2]);
  r.dy = scaled(drawing, v[3]);
  r.offset = texts.charactersUsed;
  memcpy(texts.characters + texts.charactersUsed, text, static_cast<size_t>(length));
  texts.characters[texts.charactersUsed + length] = 0;
  texts.charactersUsed += length + 1;
  if (++texts.count == TextCapacity) {
    texts.count = TextCapacity - 1;
    drawing.warnings.textCount = 1;  // this text went into the spare slot and is lost
    ++drawing.drops.texts;
  }
  countElement(drawing);
}

void readCRecord(DrawingStore& drawing, const char* line) {
  if (line[1] == 'i') {
    readCircle(drawing, line);
    return;
  }
  // Once the character buffer is past its limit, fonts and texts are ignored.
  if (drawing.texts.charactersUsed > CharacterLimit) {
    if (line[1] != 'n') ++drawing.drops.textsPastCharacters;
    return;
  }
  if (line[1] == 'n')
    readAttribute(line, drawing.current.font);
  else
    readText(drawing, line);
}

void readPoint(DrawingStore& drawing, const char* line) {
  PointTable& points = drawing.points;
  const char* p = scanStart(line, 3);
  double v[2];
  if (scanReals(p, v, 2) < 2) return;
  PointRecord& r = points.record[points.count];
  r.x = scaled(drawing, v[0]);
  r.y = scaled(drawing, v[1]);
  r.group = byteOf(drawing.current.group);
  r.layer = byteOf(drawing.current.layer);
  ++points.count;
  r.number = byteOf(drawing.current.pointNumber);
  if (points.count == PointCapacity) {
    points.count = PointCapacity - 1;
    ++drawing.drops.points;  // this point went into the spare slot and is lost
  }
  countElement(drawing);
}

void readPRecord(DrawingStore& drawing, const char* line) {
  if (line[1] == 'n')
    readAttribute(line, drawing.current.pointNumber);
  else if (line[1] == 't')
    readPoint(drawing, line);
}

// Header reals into fields; the values not present keep what they held.
void readHeaderReals(const char* line, int from, float* fields, int count) {
  const char* p = scanStart(line, from);
  double value = 0.0;
  for (int i = 0; i < count && scanReal(p, value); ++i) fields[i] = f32(value);
}

void readHRecord(DrawingStore& drawing, const char* line) {
  HeaderValues& header = drawing.header;
  if (line[1] == 's') {
    float scales[GroupCount];
    for (int g = 0; g < GroupCount; ++g) scales[g] = drawing.groups[g].scale;
    readHeaderReals(line, 4, scales, GroupCount);
    for (int g = 0; g < GroupCount; ++g) drawing.groups[g].scale = scales[g];
  } else if (line[1] == 'n') {
    readHeaderReals(line, 4, header.hn, 4);
  } else if (line[1] == 'c' && line[2] == 'h') {
    readHeaderReals(line, 5, header.fontHeight, 10);
  } else if (line[1] == 'c' && line[2] == 'c') {
    const char* p = scanStart(line, 5);
    int value = 0;
    for (int i = 0; i < 10 && scanInteger(p, value); ++i) header.fontColour[i] = value;
  }
  // "hk", "hcw", "hcd" and "hp" carry nothing the converter uses.
}

void readLRecord(DrawingStore& drawing, const char* line, float& referenceScale) {
  switch (line[1]) {
    case 'g':
    case 'y': readGroupOrLayer(drawing, line, referenceScale); break;
    case 't': readAttribute(line, drawing.current.lineType); break;
    case 'c': readAttribute(line, drawing.current.colour); break;
    default: break;
  }
}

// Why a file that opened is no interchange file: nothing in it, the word a
// complete run leaves in the host's file (a line end after it allowed), or
// anything else.
const char* signatureFault(FILE* file, const char* start, int length) {
  if (length == 0) return "is empty";
  char rest[8];
  readPiece(file, rest, 4);
  bool dummy = length == 2 && strcmp(start, "du") == 0 &&
               (strcmp(rest, "mmy") == 0 || strcmp(rest, "mmy\n") == 0) &&
               readCharacter(file) == EOF;
  return dummy ? "holds only 'dummy': it was converted already"
               : "does not begin with an 'hq' record";
}

}  // namespace

int readInterchangeFile(DrawingStore& drawing, const char* path, const char** cause) {
  const char* reason = nullptr;
  FILE* file = openRegularFile(path, &reason);
  if (cause != nullptr) *cause = reason;
  if (file == nullptr) return 0;
  char line[PieceRoom];
  // The file must begin with "hq"; the signature read stops early at a line end.
  int signature = readPiece(file, line, 2);
  if (signature != 2 || line[0] != 'h' || line[1] != 'q') {
    const char* fault = signatureFault(file, line, signature);
    if (cause != nullptr) *cause = fault;
    fclose(file);
    return 0;
  }
  float referenceScale = 0.0f;
  long read = 2;
  for (int length;
       read < InterchangeReadLimit && (length = readPiece(file, line, PieceLength)) > 0;) {
    read += length;
    switch (line[0]) {
      case ' ': readLine(drawing, line, referenceScale); break;
      case 'c': readCRecord(drawing, line); break;
      case 'p': readPRecord(drawing, line); break;
      case 'l': readLRecord(drawing, line, referenceScale); break;
      case 'h': readHRecord(drawing, line); break;
      default: break;  // comments and anything unknown
    }
  }
  fclose(file);
  return 1;
}
