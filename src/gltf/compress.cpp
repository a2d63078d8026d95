// The compressed form of a finished .glb: the meshes' vertex and index data
// through the mesh codec (EXT_meshopt_compression), positions first rounded to
// a grid far finer than a drawing's precision. Everything else (images, the
// spin animations' keys) stays as it is.
#include <meshoptimizer.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstring>

#include "gltf/gltf.h"

namespace {

using nlohmann::json;

constexpr const char* Extension = "EXT_meshopt_compression";
// Positions are rounded to multiples of 1/2048 m (about 0.49 mm), so that each
// moves by at most a quarter millimetre; the codec then finds the low bits
// that the drawing never set all zero.
constexpr double PositionGrid = 2048.0;

uint32_t readWord(const std::string& bytes, size_t at) {
  uint32_t word = 0;
  memcpy(&word, bytes.data() + at, 4);
  return word;
}

void appendWord(std::string& out, uint32_t word) {
  out.append(reinterpret_cast<const char*>(&word), 4);
}

void padTo4(std::string& bytes, char fill) {
  while (bytes.size() % 4 != 0) bytes.push_back(fill);
}

// How a buffer view is encoded: vertex attributes of one stride, triangle
// indices, or other indices (line segments); Kept for views the codec leaves alone.
enum class ViewUse { Kept, Attributes, Triangles, Indices };

struct ViewPlan {
  ViewUse use = ViewUse::Kept;
  size_t stride = 0, count = 0;
  bool position = false;
  int accessor = -1;
  int users = 0;  // accessors that read the view
};

size_t componentSize(int type) {
  switch (type) {
    case 5120:
    case 5121: return 1;
    case 5122:
    case 5123: return 2;
    default: return 4;
  }
}

size_t components(const std::string& type) {
  if (type == "SCALAR") return 1;
  if (type == "VEC2") return 2;
  if (type == "VEC3") return 3;
  return 4;
}

void planAccessor(std::vector<ViewPlan>& plans, const json& accessors, int index, ViewUse use,
                  bool position) {
  if (index < 0 || size_t(index) >= accessors.size()) return;
  const json& a = accessors[size_t(index)];
  if (!a.contains("bufferView") || a.value("byteOffset", 0) != 0) return;
  size_t view = a["bufferView"].get<size_t>();
  if (view >= plans.size()) return;
  ViewPlan& p = plans[view];
  p.use = use;
  p.stride = componentSize(a.value("componentType", 5126)) * components(a.value("type", "SCALAR"));
  p.count = a.value("count", size_t(0));
  p.position = position && a.value("componentType", 0) == 5126 && a.value("type", "") == "VEC3";
  p.accessor = index;
}

// Rounds the positions of the view to the grid and gives the accessor its new bounds.
void roundPositions(unsigned char* data, size_t count, json& accessor) {
  float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
  for (size_t i = 0; i < 3 * count; ++i) {
    float v;
    memcpy(&v, data + 4 * i, 4);
    // Far from the origin a float's own step is coarser than the grid already.
    if (std::fabs(v) < 4096.0f) v = float(std::nearbyint(double(v) * PositionGrid) / PositionGrid);
    memcpy(data + 4 * i, &v, 4);
    lo[i % 3] = std::fmin(lo[i % 3], v);
    hi[i % 3] = std::fmax(hi[i % 3], v);
  }
  accessor["min"] = {lo[0], lo[1], lo[2]};
  accessor["max"] = {hi[0], hi[1], hi[2]};
}

// The view's bytes through the codec; empty when the codec cannot take them.
std::string encodeView(const ViewPlan& p, const unsigned char* data) {
  std::vector<unsigned char> out;
  size_t size = 0;
  if (p.use == ViewUse::Attributes) {
    if (p.stride % 4 != 0 || p.stride > 256) return "";
    out.resize(meshopt_encodeVertexBufferBound(p.count, p.stride));
    size = meshopt_encodeVertexBuffer(out.data(), out.size(), data, p.count, p.stride);
  } else {
    if (p.stride != 2 && p.stride != 4) return "";
    std::vector<unsigned int> index(p.count);
    for (size_t i = 0; i < p.count; ++i) {
      if (p.stride == 2) {
        uint16_t v;
        memcpy(&v, data + 2 * i, 2);
        index[i] = v;
      } else {
        memcpy(&index[i], data + 4 * i, 4);
      }
    }
    unsigned int vertices = 0;
    for (unsigned int v : index) vertices = v + 1 > vertices ? v + 1 : vertices;
    if (p.use == ViewUse::Triangles) {
      if (p.count % 3 != 0) return "";
      out.resize(meshopt_encodeIndexBufferBound(p.count, vertices));
      size = meshopt_encodeIndexBuffer(out.data(), out.size(), index.data(), p.count);
    } else {
      out.resize(meshopt_encodeIndexSequenceBound(p.count, vertices));
      size = meshopt_encodeIndexSequence(out.data(), out.size(), index.data(), p.count);
    }
  }
  return std::string(reinterpret_cast<const char*>(out.data()), size);
}

// A number that is a float written as the shortest text that reads back as
// that float (54.000004, not 54.000003814697266): a reader that takes it as
// a float gets the very same value, one that takes it as a double one less
// than half a float's step away.
void shortenNumbers(json& value) {
  if (value.is_number_float()) {
    const double x = value.get<double>();
    const float f = float(x);
    if (!std::isfinite(f) || double(f) != x) return;
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, f);
    double shortest = x;
    std::from_chars(text, written.ptr, shortest);
    value = shortest;
  } else if (value.is_structured()) {
    for (json& element : value) shortenNumbers(element);
  }
}

}  // namespace

std::string compressedGlb(const std::string& glb) {
  // The container: a header of three words, the JSON chunk, the binary chunk.
  if (glb.size() < 20 || readWord(glb, 0) != 0x46546C67u) return "";
  const size_t jsonLength = readWord(glb, 12);
  if (readWord(glb, 16) != 0x4E4F534Au || 20 + jsonLength > glb.size()) return "";
  json document = json::parse(glb.substr(20, jsonLength), nullptr, false);
  if (document.is_discarded() || !document.is_object()) return "";
  std::string bin;
  const size_t binAt = 20 + jsonLength;
  if (binAt + 8 <= glb.size()) {
    const size_t binLength = readWord(glb, binAt);
    if (readWord(glb, binAt + 4) != 0x004E4942u || binAt + 8 + binLength > glb.size()) return "";
    bin = glb.substr(binAt + 8, binLength);
  }
  if (!document.contains("bufferViews") || bin.empty()) return glb;

  json& views = document["bufferViews"];
  json& accessors = document["accessors"];
  std::vector<ViewPlan> plans(views.size());
  for (const json& a : accessors)
    if (a.contains("bufferView") && a["bufferView"].get<size_t>() < plans.size())
      ++plans[a["bufferView"].get<size_t>()].users;
  const json meshes = document.value("meshes", json::array());
  for (const json& mesh : meshes)
    for (const json& primitive : mesh.value("primitives", json::array())) {
      const json attributes = primitive.value("attributes", json::object());
      for (const auto& [name, accessor] : attributes.items())
        planAccessor(plans, accessors, accessor.get<int>(), ViewUse::Attributes,
                     name == "POSITION");
      if (primitive.contains("indices"))
        planAccessor(plans, accessors, primitive["indices"].get<int>(),
                     primitive.value("mode", 4) == 4 ? ViewUse::Triangles : ViewUse::Indices,
                     false);
    }

  // The binary chunk anew: each view's bytes, encoded where the codec takes
  // them; the encoded views read as before from a second buffer that holds no
  // bytes, which the decoder fills.
  std::string packed;
  size_t fallback = 0;
  for (size_t v = 0; v < views.size(); ++v) {
    json& view = views[v];
    const size_t offset = view.value("byteOffset", size_t(0)),
                 length = view.value("byteLength", size_t(0));
    if (view.value("buffer", 0) != 0 || offset + length > bin.size()) return "";
    auto* data = reinterpret_cast<unsigned char*>(bin.data() + offset);
    ViewPlan& p = plans[v];
    std::string encoded;
    if (p.use != ViewUse::Kept && p.users == 1 && p.count * p.stride == length) {
      if (p.position) roundPositions(data, p.count, accessors[size_t(p.accessor)]);
      encoded = encodeView(p, data);
    }
    padTo4(packed, '\0');
    if (encoded.empty()) {
      view["byteOffset"] = packed.size();
      packed.append(reinterpret_cast<const char*>(data), length);
      continue;
    }
    static const char* const Modes[] = {"", "ATTRIBUTES", "TRIANGLES", "INDICES"};
    json codec = {{"buffer", 0},
                  {"byteOffset", packed.size()},
                  {"byteLength", encoded.size()},
                  {"byteStride", p.stride},
                  {"count", p.count},
                  {"mode", Modes[int(p.use)]}};
    packed += encoded;
    fallback = (fallback + 3) / 4 * 4;
    view["buffer"] = 1;
    view["byteOffset"] = fallback;
    if (p.use == ViewUse::Attributes) view["byteStride"] = p.stride;
    view["extensions"][Extension] = codec;
    fallback += length;
  }
  padTo4(packed, '\0');
  document["buffers"] = json::array(
      {{{"byteLength", packed.size()}},
       {{"byteLength", fallback}, {"extensions", {{Extension, {{"fallback", true}}}}}}});
  for (const char* list : {"extensionsUsed", "extensionsRequired"}) {
    json& names = document[list];
    if (!names.is_array()) names = json::array();
    names.push_back(Extension);
  }

  shortenNumbers(document);
  std::string text = document.dump();
  padTo4(text, ' ');
  std::string out;
  appendWord(out, 0x46546C67u);
  appendWord(out, 2);
  appendWord(out, uint32_t(12 + 8 + text.size() + 8 + packed.size()));
  appendWord(out, uint32_t(text.size()));
  appendWord(out, 0x4E4F534Au);
  out += text;
  appendWord(out, uint32_t(packed.size()));
  appendWord(out, 0x004E4942u);
  out += packed;
  return out;
}
