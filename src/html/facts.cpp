// The facts of the page: what the run tells its sinks at start and finish,
// and how they are written into the page as JSON and text.
#include <cstdio>

#include "html/html.h"

namespace {

// Collects what a run reports through a SceneSink into one HtmlFacts, and encodes facts, text and
// bytes for the page. htmlFactsSink stores the address of the caller's object in the sink's user
// pointer, and the callbacks get it back through factsOf, so they share that object and it must
// outlive the sink's use. The shown counts grow with each record and the statistics arrive at the
// finish, so factsJson has the full numbers only after the run. htmlText and base64 keep no state.
HtmlFacts& factsOf(void* user) { return *static_cast<HtmlFacts*>(user); }

void onStart(void* user, const SceneStart& start) {
  // A std::string cannot be made from a null pointer, so a missing version becomes an empty one.
  factsOf(user).version = start.version != nullptr ? start.version : "";
}

void onFinish(void* user, const SceneStatistics& statistics) {
  factsOf(user).statistics = statistics;
}

void onLayerStart(void* user, const SceneLayer& layer) {
  if (layer.linkName == nullptr) return;
  std::vector<std::string>& links = factsOf(user).linkNames;
  // A linear search keeps each name once, in the order of first appearance.
  for (const std::string& known : links)
    if (known == layer.linkName) return;
  links.push_back(layer.linkName);
}

void onLight(void* user, const SceneLight&) { ++factsOf(user).shown.lights; }
void onFace(void* user, const SceneFace&) { ++factsOf(user).shown.faces; }
void onPrimitive(void* user, const ScenePrimitive&) { ++factsOf(user).shown.solids; }
void onLine(void* user, const SceneLine&) { ++factsOf(user).shown.lines; }
void onText(void* user, const SceneText&) { ++factsOf(user).shown.labels; }

// A JSON string; "<", ">" and "&" as escapes, so that no "</script>" can appear.
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  // As unsigned char, the bytes of a UTF-8 sequence are 0x80 and up and are copied unchanged; as
  // negative chars they would pass the test for control characters.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// ",\"links\":{...}" when the page rewrites links; nothing otherwise, so that
// a page without them keeps its bytes.
std::string linksJson(const HtmlFacts& facts) {
  if (facts.pageLinks.empty()) return "";
  std::string out = ",\"links\":{";
  for (size_t i = 0; i < facts.pageLinks.size(); ++i) {
    if (i > 0) out += ',';
    out += jsonString(facts.pageLinks[i].first);
    out += ':';
    out += jsonString(facts.pageLinks[i].second);
  }
  return out + "}";
}

}  // namespace

SceneSink htmlFactsSink(HtmlFacts& facts) {
  SceneSink sink{};
  sink.user = &facts;
  sink.start = onStart;
  sink.finish = onFinish;
  sink.layerStart = onLayerStart;
  sink.light = onLight;
  sink.face = onFace;
  sink.primitive = onPrimitive;
  sink.line = onLine;
  sink.text = onText;
  return sink;
}

std::string factsJson(const HtmlFacts& facts) {
  // "counts" comes from the statistics and "shown" from the callbacks' own tally, so the two may
  // differ. linksJson brings its own leading comma, or nothing at all.
  const SceneStatistics& s = facts.statistics;
  const HtmlShownCounts& c = facts.shown;
  return "{\"title\":" + jsonString(facts.title) + ",\"version\":" + jsonString(facts.version) +
         ",\"counts\":{\"lines\":" + std::to_string(s.lines) +
         ",\"faces\":" + std::to_string(s.faces) + ",\"texts\":" + std::to_string(s.texts) +
         ",\"lights\":" + std::to_string(s.lights) + "}" +
         ",\"shown\":{\"faces\":" + std::to_string(c.faces) +
         ",\"solids\":" + std::to_string(c.solids) + ",\"lines\":" + std::to_string(c.lines) +
         ",\"labels\":" + std::to_string(c.labels) + ",\"lights\":" + std::to_string(c.lights) +
         "}" + linksJson(facts) + "}";
}

std::string htmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string base64(const unsigned char* data, size_t size) {
  static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each started group of three bytes gives four characters: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    // Up to three bytes fill 24 bits from the top, and absent ones stay zero. The single byte 0x4d
    // gives the digits 19 and 16, then padding: "TQ==".
    unsigned v = unsigned(data[i]) << 16;
    if (i + 1 < size) v |= unsigned(data[i + 1]) << 8;
    if (i + 2 < size) v |= unsigned(data[i + 2]);
    out += Digits[(v >> 18) & 63];
    out += Digits[(v >> 12) & 63];
    out += i + 1 < size ? Digits[(v >> 6) & 63] : '=';
    out += i + 2 < size ? Digits[v & 63] : '=';
  }
  return out;
}
