// The name a .gltf file's buffer or image takes from its own bytes: the stem,
// "-", the 64-bit FNV-1a hash of the bytes in sixteen hexadecimal digits, and
// the extension, worked out here apart from the writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

inline std::string bytesNamed(const std::string& path, const std::string& stem,
                              const std::string& extension) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
  char digits[17];
  snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return stem + "-" + digits + extension;
}
