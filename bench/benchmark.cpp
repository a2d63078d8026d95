// The benchmark: writes the largest drawings the tables allow as interchange
// files, converts each in a fresh temporary directory, alone and with the glTF
// file and the page, and prints the median times and the files' sizes.
// Run with `cmake --build build --target bench`; not part of the tests.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/run.h"

namespace {

namespace fs = std::filesystem;

struct Drawing {
  std::string name;
  std::string text;  // the interchange file
  int lines = 0, circles = 0, texts = 0;
};

void header(Drawing& d) { d.text += "hq\r\nhn 0 0 0 0\r\nlg0\r\nlt1\r\nlc1\r\n"; }

void line(Drawing& d, long x1, long y1, long x2, long y2) {
  for (long v : {x1, y1, x2, y2}) {
    d.text += ' ';
    d.text += std::to_string(v);
  }
  d.text += "\r\n";
  ++d.lines;
}

void text(Drawing& d, char kind, long x, long y, const std::string& characters) {
  d.text += std::string("c") + kind + " " + std::to_string(x) + " " + std::to_string(y) +
            " 1 0 \"" + characters + "\r\n";
  ++d.texts;
}

void circle(Drawing& d, long x, long y, long r) {
  d.text += "ci " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(r) + "\r\n";
  ++d.circles;
}

// A flat grid of n by n squares of 1 m in one layer, row after row: the
// horizontal pieces of a row, then the vertical pieces above it. Every piece
// is a line of its own, so every line lies in the one seed plane.
Drawing grid(int n) {
  Drawing d;
  d.name = "grid " + std::to_string(n) + "x" + std::to_string(n);
  header(d);
  d.text += "ly0\r\n";
  const long m = 1000;
  for (long r = 0; r <= n; ++r) {
    for (long c = 0; c < n; ++c) line(d, c * m, r * m, (c + 1) * m, r * m);
    if (r == n) break;
    for (long c = 0; c <= n; ++c) line(d, c * m, r * m, c * m, (r + 1) * m);
  }
  return d;
}

// A full plan: n by n rooms of 4 m. Layer 0 holds the walls, one line for
// each piece between two corners, with the height text 0,2.4 on every corner
// (the wall builder adds a top edge to each). Layer 1 holds the floor outline
// of every room, each drawn on its own, so that neighbouring outlines overlap,
// and room labels; layer 2 holds columns (circles). The texts fill the
// TextTable and the circles the CircleTable.
Drawing plan(int n) {
  Drawing d;
  d.name = "plan " + std::to_string(n) + "x" + std::to_string(n) + " rooms";
  header(d);
  const long m = 4000;
  d.text += "ly0\r\n";
  for (long r = 0; r <= n; ++r) {
    for (long c = 0; c < n; ++c) line(d, c * m, r * m, (c + 1) * m, r * m);
    if (r == n) break;
    for (long c = 0; c <= n; ++c) line(d, c * m, r * m, c * m, (r + 1) * m);
  }
  for (long r = 0; r <= n; ++r)
    for (long c = 0; c <= n; ++c) text(d, '2', c * m, r * m, "0,2.4");
  d.text += "ly1\r\n";
  for (long r = 0; r < n; ++r)
    for (long c = 0; c < n; ++c) {
      long x0 = c * m, y0 = r * m, x1 = x0 + m, y1 = y0 + m;
      line(d, x0, y0, x1, y0);
      line(d, x1, y0, x1, y1);
      line(d, x1, y1, x0, y1);
      line(d, x0, y1, x0, y0);
    }
  for (int k = 0; d.texts < 2999; ++k) {
    long r = k % n, c = (k / n) % n;
    text(d, 'h', c * m + 500 + 40 * (k / (n * n)), r * m + 500, "room " + std::to_string(k));
  }
  d.text += "ly2\r\n";
  for (int k = 0; k < 499; ++k) circle(d, (k % n) * m + 2000, (k / n % n) * m + 2000, 150);
  return d;
}

// n solid lines in one layer meeting at one point, spread around it. With
// sloped, each far end carries its own height text, so every pair of lines
// spans a seed plane of its own.
Drawing fan(int n, bool sloped) {
  Drawing d;
  d.name = std::string(sloped ? "sloped fan " : "flat fan ") + std::to_string(n);
  header(d);
  d.text += "ly0\r\n";
  const double r = 10000, turn = 6.283184;
  for (int k = 0; k < n; ++k) {
    long x = std::lround(r * cos(turn * k / n)), y = std::lround(r * sin(turn * k / n));
    line(d, 0, 0, x, y);
    if (sloped) {
      char height[32];
      snprintf(height, sizeof height, "%.3f", 0.5 + 2.0 * k / n);
      text(d, '2', x, y, height);
    }
  }
  return d;
}

// The outline of one square of 1 m drawn n / 4 times over in one layer.
Drawing copies(int n) {
  Drawing d;
  d.name = "square copies " + std::to_string(n);
  header(d);
  d.text += "ly0\r\n";
  const long m = 1000;
  for (int k = 0; k < n / 4; ++k) {
    line(d, 0, 0, m, 0);
    line(d, m, 0, m, m);
    line(d, m, m, 0, m);
    line(d, 0, m, 0, 0);
  }
  return d;
}

// A hall of 40 m by 40 m: four walls 3 m high in layer 0, and in layer 1 a
// floor of 1 m tiles (drawn as the grid is) with a round paving rosette of
// radius 7.5 m around the middle corner: n radial joints and a ring of n pieces.
Drawing hall(int n) {
  Drawing d;
  d.name = "hall rosette " + std::to_string(n);
  header(d);
  const long m = 1000, side = 40 * m;
  d.text += "ly0\r\n";
  line(d, 0, 0, side, 0);
  line(d, side, 0, side, side);
  line(d, side, side, 0, side);
  line(d, 0, side, 0, 0);
  text(d, '2', 0, 0, "0,3");
  text(d, '2', side, 0, "0,3");
  text(d, '2', side, side, "0,3");
  text(d, '2', 0, side, "0,3");
  d.text += "ly1\r\n";
  for (long r = 0; r <= 40; ++r) {
    for (long c = 0; c < 40; ++c) line(d, c * m, r * m, (c + 1) * m, r * m);
    if (r == 40) break;
    for (long c = 0; c <= 40; ++c) line(d, c * m, r * m, c * m, (r + 1) * m);
  }
  const double radius = 7500, turn = 6.283184;
  std::vector<long> x(n), y(n);
  for (int k = 0; k < n; ++k) {
    x[k] = 20 * m + std::lround(radius * cos(turn * k / n));
    y[k] = 20 * m + std::lround(radius * sin(turn * k / n));
    line(d, 20 * m, 20 * m, x[k], y[k]);
  }
  for (int k = 0; k < n; ++k) line(d, x[k], y[k], x[(k + 1) % n], y[(k + 1) % n]);
  return d;
}

// A drawing shipped as an interchange file beside the benchmark; its counts are
// those of its line, circle and text records.
Drawing shipped(const std::string& name, const std::string& file) {
  Drawing d;
  d.name = name;
  std::ifstream in(fs::path(BENCH_DIRECTORY) / file, std::ios::binary);
  d.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < d.text.size()) {
    size_t end = d.text.find('\n', start);
    if (end == std::string::npos) end = d.text.size();
    if (d.text.compare(start, 2, "ci") == 0)
      ++d.circles;
    else if (d.text[start] == 'c')
      ++d.texts;
    else if (d.text[start] == ' ')
      ++d.lines;
    start = end + 1;
  }
  return d;
}

double childSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The sizes of a conversion's files; 0 for a file it did not write.
struct Sizes {
  long wrl = 0, glb = 0, html = 0;
};

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Five conversions with the given extra arguments, each a whole process: the
// median wall-clock seconds, and the median processor seconds of the
// converter (which a busy machine disturbs less), and the files' sizes.
double convert(const std::string& converter, const std::string& extra, const Drawing& d,
               Sizes& sizes, double& cpu) {
  std::string pattern = (fs::temp_directory_path() / "zaf_bench_XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return -1;
  fs::path dir(name.data());
  std::vector<double> walls, cpus;
  for (int round = 0; round < 5; ++round) {
    std::ofstream(dir / "jwc_temp.txt", std::ios::binary) << d.text;
    std::string command =
        "cd '" + dir.string() + "' && '" + converter + "' " + extra + " >/dev/null 2>&1";
    double cpuStart = childSeconds();
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    auto end = std::chrono::steady_clock::now();
    cpus.push_back(childSeconds() - cpuStart);
    if (status != 0) {
      fs::remove_all(dir);
      return -1;
    }
    walls.push_back(std::chrono::duration<double>(end - start).count());
  }
  std::error_code error;
  auto size = [&](const char* file) {
    auto bytes = fs::file_size(dir / file, error);
    return error ? 0L : static_cast<long>(bytes);
  };
  sizes = Sizes{size("zaf_vrml.wrl"), size("zaf_vrml.glb"), size("zaf_vrml.html")};
  fs::remove_all(dir);
  cpu = medianOf(cpus);
  return medianOf(walls);
}

// The share of the face-search budget that the conversion spends, from one
// conversion in this process in a fresh temporary directory.
double budgetShare(Run& run, const Drawing& d) {
  std::string pattern = (fs::temp_directory_path() / "zaf_bench_XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return -1;
  fs::path dir(name.data());
  std::ofstream(dir / "jwc_temp.txt", std::ios::binary) << d.text;
  fs::path home = fs::current_path();
  fs::current_path(dir);
  FILE* console = fopen("/dev/null", "wb");
  resetRun(run);
  run.console = console;
  const char* argv[] = {"zaf_vrml"};
  runConverter(run, 1, argv);
  fclose(console);
  fs::current_path(home);
  fs::remove_all(dir);
  return double(run.loops.budget.spent) / double(run.loops.budget.limit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (std::string(argv[1]) == "--write" && argc < 3)) {
    fprintf(stderr,
            "usage: %s <path of zaf_vrml>\n       %s --write <folder>\n       %s --shortcuts\n",
            argv[0], argv[0], argv[0]);
    return 2;
  }
  // grid(26): 1404 lines, grid(38): 2964, grid(54): 5940; plan(27): 1512 walls
  // (3024 lines with their top edges) and 2916 floor lines. The crowded
  // drawing came out of fuzzing: its circles put 898 solid lines into one
  // layer, in clusters of up to 120 at one point, every pair of them spanning
  // a seed plane of its own.
  std::vector<Drawing> drawings = {grid(26), grid(38), grid(54), plan(27),
                                   shipped("crowded", "crowded.txt")};
  // Layers crowded with lines that meet at one point or lie on each other.
  for (int n : {100, 300, 1000, 1500}) drawings.push_back(fan(n, true));
  for (int n : {100, 300, 1000, 1500}) drawings.push_back(fan(n, false));
  for (int n : {100, 300, 1000, 1500}) drawings.push_back(copies(n));
  for (int n : {200, 400, 620, 800, 1000}) drawings.push_back(hall(n));
  if (std::string(argv[1]) == "--shortcuts") {
    // How often the conversion of each drawing takes each of the loop finder's shortcuts.
    Run* run = new Run;
    for (const Drawing& d : drawings) {
      budgetShare(*run, d);
      printf("%s:", d.name.c_str());
      for (int s = 0; s < ShortcutKinds; ++s)
        printf(" %s %lld", shortcutName(Shortcut(s)), (long long)run->loops.shortcutTaken[s]);
      printf("\n");
    }
    delete run;
    return 0;
  }
  if (std::string(argv[1]) == "--write") {
    // Only the interchange files, for looking at a drawing or profiling one.
    for (const Drawing& d : drawings) {
      std::string file = d.name;
      std::replace(file.begin(), file.end(), ' ', '-');
      std::ofstream(fs::path(argv[2]) / (file + ".txt"), std::ios::binary) << d.text;
    }
    return 0;
  }
  std::string converter = fs::absolute(argv[1]).string();
  // Each drawing alone and with all three outputs: what the glTF file and the page add.
  printf("%-18s %6s %8s %6s %10s %9s %9s %8s %8s %8s %10s %10s\n", "drawing", "lines", "circles",
         "texts", "VRML bytes", "glb bytes", "page bytes", "wall s", "cpu s", "budget",
         "all wall s", "all cpu s");
  Run* run = new Run;
  int failed = 0;
  for (const Drawing& d : drawings) {
    Sizes alone, all;
    double cpu = 0, allCpu = 0;
    double seconds = convert(converter, "", d, alone, cpu);
    double allSeconds = convert(converter, "--gltf --html", d, all, allCpu);
    if (seconds < 0 || allSeconds < 0) {
      printf("%-18s conversion failed\n", d.name.c_str());
      ++failed;
      continue;
    }
    double share = budgetShare(*run, d);
    printf("%-18s %6d %8d %6d %10ld %9ld %9ld %8.3f %8.3f %7.1f%% %10.3f %10.3f\n", d.name.c_str(),
           d.lines, d.circles, d.texts, alone.wrl, all.glb, all.html, seconds, cpu, 100.0 * share,
           allSeconds, allCpu);
    fflush(stdout);
  }
  delete run;
  return failed == 0 ? 0 : 1;
}
