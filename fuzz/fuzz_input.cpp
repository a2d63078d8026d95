// Cuts a fuzz input into its parts, lays out the folder a run works in, and
// reads a command line as its grammar stands, from the converter's option
// tables, for what the run must write.
#include "fuzz_input.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/command_line.h"
#include "driver/outputs.h"

const char* const DrawingNames[DrawingCount] = {"drawing.txt", "second.txt", "plans/third.txt"};

namespace {

constexpr size_t MaxArguments = 16;
const char* const DrawingMarks[DrawingCount] = {nullptr, "\n@@second.txt@@\n", "\n@@third.txt@@\n"};

// A small PNG of two by two red pixels: a texture that can be read.
const unsigned char Picture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x01, 0x03, 0x00, 0x00,
    0x00, 0x48, 0x78, 0x9f, 0x67, 0x00, 0x00, 0x00, 0x03, 0x50, 0x4c, 0x54, 0x45, 0xff,
    0x00, 0x00, 0x19, 0xe2, 0x09, 0x37, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54,
    0x08, 0xd7, 0x63, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0x27, 0x34,
    0x27, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

[[noreturn]] void cannotPrepare(const char* name) {
  fprintf(stderr, "zaf_fuzz: cannot prepare %s\n", name);
  abort();
}

void writeFile(const char* name, const std::string& bytes) {
  FILE* f = fopen(name, "wb");
  if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0)
    cannotPrepare(name);
}

void makeFolder(const char* name) {
  if (mkdir(name, 0755) != 0) cannotPrepare(name);
}

// Cuts the part after the first mark off all; false when there is no mark.
bool cutAt(std::string& all, const std::string& mark, std::string& part) {
  size_t at = all.find(mark);
  if (at == std::string::npos) return false;
  part = all.substr(at + mark.size());
  all.resize(at);
  return true;
}

enum class Role { Slash, Option, Value, Input, End };

const OptionRow* rowOfLong(const std::string& name) {
  for (int r = 0; r < allOptionRowCount(); ++r)
    if (name == optionRowAt(r).longName) return &optionRowAt(r);
  return nullptr;
}

const OptionRow* rowOfShort(char name) {
  for (int r = 0; r < allOptionRowCount(); ++r)
    if (name != 0 && optionRowAt(r).shortName == name) return &optionRowAt(r);
  return nullptr;
}

// What an option row asks of the model, with its value (nullptr for none).
void applyRow(CommandModel& m, const OptionRow& row, const char* value) {
  switch (row.action) {
    case OptionAction::Output: {
      int r = outputOfOption(&row);
      m.wanted[r] = true;
      m.named[r] = value != nullptr;
      m.name[r] = value != nullptr ? value : "";
      break;
    }
    case OptionAction::GltfCompress: m.wanted[GltfOutputRow] = true; break;
    case OptionAction::OutputDir: m.outputDir = value; break;
    case OptionAction::Config: m.config.push_back(value); break;
    case OptionAction::Letter: m.crLineEnds = m.crLineEnds || row.slashLetter == 'A'; break;
    case OptionAction::Help:
    case OptionAction::Version: m.help = true; break;
    default: break;
  }
}

// Reads the line as the converter's command line does: the role of each
// argument, and the model.
CommandModel parseLine(const std::vector<std::string>& a, std::vector<Role>& roles) {
  CommandModel m{};
  m.wanted[0] = true;
  roles.assign(a.size(), Role::Input);
  bool ended = false;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string& s = a[i];
    bool pathName =
        s.size() > 2 && s[1] != 'F' && s[1] != 'f' && s.find('/', 2) != std::string::npos;
    if (!ended && s[0] == '/' && !pathName) {
      roles[i] = Role::Slash;
      if (s.size() >= 2 && (s[1] == 'F' || s[1] == 'f')) {
        m.named[0] = true;
        m.name[0] = s.substr(2);
        m.probed.push_back(m.name[0]);
      }
      m.crLineEnds = m.crLineEnds || (s.size() >= 2 && (s[1] == 'A' || s[1] == 'a'));
      continue;
    }
    if (!ended && s[0] == '-' && s.size() > 1) {
      roles[i] = Role::Option;
      if (s == "--") {
        roles[i] = Role::End;
        ended = true;
        continue;
      }
      const OptionRow* row = nullptr;
      const char* attached = nullptr;
      if (s[1] == '-') {
        size_t equals = s.find('=');
        row = rowOfLong(s.substr(2, equals == std::string::npos ? std::string::npos : equals - 2));
        if (equals != std::string::npos) attached = s.c_str() + equals + 1;
      } else {
        row = rowOfShort(s[1]);
        if (row != nullptr && s.size() > 2) attached = s.c_str() + 2;
      }
      if (row == nullptr) continue;
      if (row->value == OptionValue::Required && attached == nullptr && i + 1 < a.size()) {
        roles[++i] = Role::Value;
        attached = a[i].c_str();
      }
      if (row->value == OptionValue::Required && attached == nullptr) continue;  // a usage error
      applyRow(m, *row, attached);
      continue;
    }
    m.inputs.push_back(s);
  }
  for (size_t i = 0; i < a.size(); ++i)
    if (roles[i] != Role::Input && roles[i] != Role::End) m.options.push_back(a[i]);
  return m;
}

bool isShiftJisLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
}

// An argument that may stand in the line. Only the host's slash options
// begin with "/" (and /F's name holds no further "/" but after "./"), so no
// name is absolute; no name climbs out of the folder with "..", and none
// holds a backslash, which Windows reads as a separator, but as the second
// byte of a Shift_JIS character.
bool keptArgument(const std::string& a) {
  if (a.empty() || a.find('\0') != std::string::npos) return false;
  if (a[0] == '/') {
    bool names = a.size() >= 2 && (a[1] == 'F' || a[1] == 'f');
    size_t from = names && a.compare(2, 2, "./") == 0 ? 4 : 2;
    return a.find('/', from) == std::string::npos;
  }
  if (a.find("..") != std::string::npos) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] == '\\' && (i == 0 || !isShiftJisLead(static_cast<unsigned char>(a[i - 1]))))
      return false;
  return true;
}

// Whether the argument in its role names a file by an absolute path: a value
// that begins with "/", or an INPUT after "--" that does. "-" as INPUT (the
// drawing from standard input) goes too: the fuzzer's standard input is no
// drawing.
bool outsideTheFolder(const std::string& a, Role role) {
  if (role == Role::Value) return a[0] == '/';
  if (role == Role::Input) return a[0] == '/' || a == "-";
  if (role != Role::Option) return false;
  size_t equals = a.find('=');
  if (a[1] == '-') return equals != std::string::npos && a.compare(equals + 1, 1, "/") == 0;
  return a.size() > 2 && a[2] == '/';
}

}  // namespace

FuzzInput carveInput(const uint8_t* data, size_t size) {
  std::string all(reinterpret_cast<const char*>(data), size);
  FuzzInput in{};
  std::string args;
  cutAt(all, "\n@@args@@\n", args);
  in.hasConfiguration = cutAt(all, "\n@@zaf_vrml.cfg@@\n", in.configuration);
  for (int k = DrawingCount - 1; k > 0; --k)
    in.hasDrawing[k] = cutAt(all, DrawingMarks[k], in.drawing[k]);
  in.drawing[0] = all;
  in.hasDrawing[0] = true;
  size_t start = 0;
  while (start < args.size() && in.arguments.size() < MaxArguments) {
    size_t end = args.find('\n', start);
    if (end == std::string::npos) end = args.size();
    std::string a = args.substr(start, end - start);
    start = end + 1;
    if (!a.empty() && a.back() == '\r') a.pop_back();
    if (keptArgument(a)) in.arguments.push_back(a);
  }
  // Read as the converter reads it, an argument may turn out to name a file
  // outside: it goes, and the line is read again.
  for (bool dropped = true; dropped;) {
    dropped = false;
    std::vector<Role> roles;
    parseLine(in.arguments, roles);
    for (size_t i = 0; i < roles.size() && !dropped; ++i)
      if (outsideTheFolder(in.arguments[i], roles[i])) {
        in.arguments.erase(in.arguments.begin() + static_cast<long>(i));
        dropped = true;
      }
  }
  return in;
}

void prepareFolder(const FuzzInput& in) {
  makeFolder("plans");
  makeFolder("folder");
  makeFolder("images");
  makeFolder("noimages");
  // A folder named in Shift_JIS whose last byte is that of a backslash: "表".
  makeFolder("\x95\x5c");
  writeFile("jwc_temp.txt", in.drawing[0]);
  for (int k = 0; k < DrawingCount; ++k)
    if (in.hasDrawing[k]) writeFile(DrawingNames[k], in.drawing[k]);
  if (in.hasConfiguration) writeFile("zaf_vrml.cfg", in.configuration);
  // An earlier scene, which a complete run replaces and a failed one keeps.
  writeFile("old.wrl", "#VRML V1.0 ascii\r\n# an earlier scene\r\n");
  writeFile("images/wood.png", std::string(reinterpret_cast<const char*>(Picture), sizeof Picture));
  writeFile("noimages/wood.png", "no picture\n");
}

CommandModel readModel(const std::vector<std::string>& arguments) {
  std::vector<Role> roles;
  return parseLine(arguments, roles);
}

namespace {

size_t folderPart(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// The name with its extension (after a dot that does not begin the name)
// replaced.
std::string withExtension(const std::string& name, const char* extension) {
  size_t dot = name.rfind('.');
  std::string stem =
      dot != std::string::npos && dot > folderPart(name) ? name.substr(0, dot) : name;
  return stem + extension;
}

// The scene's name beside INPUT, or in the output folder.
std::string sceneOf(const CommandModel& m, const std::string& input) {
  std::string beside = withExtension(input, ".wrl");
  if (m.outputDir.empty()) return beside;
  char last = m.outputDir.back();
  return m.outputDir + (last == '/' ? "" : "/") + beside.substr(folderPart(beside));
}

}  // namespace

std::string expectedName(const CommandModel& m, int output) {
  if (m.named[output]) return m.name[output];
  std::string scene = m.named[0]           ? m.name[0]
                      : m.inputs.empty()   ? "zaf_vrml.wrl"
                      : m.inputs[0] == "-" ? "-"
                                           : sceneOf(m, m.inputs[0]);
  if (output == 0) return scene;
  // Beside a scene sent to standard output, the others take the names they
  // would have beside the scene in its usual file.
  if (scene == "-") scene = m.inputs.empty() ? "zaf_vrml.wrl" : sceneOf(m, m.inputs[0]);
  return withExtension(scene, output == GltfOutputRow ? ".glb" : ".html");
}

std::string configurationOf(const CommandModel& m) {
  if (!m.config.empty()) return m.config.back();
  if (m.inputs.empty()) return "zaf_vrml.cfg";
  return m.inputs[0].substr(0, folderPart(m.inputs[0])) + "zaf_vrml.cfg";
}

std::string interchangeOf(const CommandModel& m) {
  return m.inputs.empty() ? "jwc_temp.txt" : m.inputs[0];
}
