// Reading a texture image file for the glTF output, as the other inputs are
// read: only a regular file, opened without blocking (a pipe at its name
// cannot hold the run), read up to a size cap, inside the folders the run
// allows, its size in pixels taken from its header before it is decoded, and
// read and decoded once for the run however many names reach it.
#include <cerrno>
#include <cstdio>

#include "drawing/drawing.h"
#include "gltf/gltf.h"
#include "stb_image.h"

namespace {

// Whether the full path lies inside one of the folders, or below.
bool insideFolders(const std::string& full, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders)
    if (full.compare(0, folder.size(), folder) == 0) return true;
  return false;
}

// The working folder, as a folder of the list: its full path with a separator at the end.
std::vector<std::string> workingFolder() {
  char full[PathLimit];
  if (resolvePath(".", full) != 0) return {};
  std::string folder = full;
  if (folderPartLength(folder.c_str()) != folder.size()) folder += PathSeparator;
  return {folder};
}

// The whole of a regular file up to the cap; false with the cause.
bool readRegularFile(const char* path, std::vector<unsigned char>& bytes, FileIdentity& identity,
                     std::string& cause) {
  const char* why = nullptr;
  FILE* file = openRegularFile(path, &why);
  if (file == nullptr) {
    cause = why;
    return false;
  }
  FileFacts facts{};
  bool ok = describeFile(fileOfStream(file), facts) == 0;
  identity = facts.identity;
  unsigned char block[1 << 16];
  size_t n;
  while (ok && (n = fread(block, 1, sizeof block, file)) > 0) {
    bytes.insert(bytes.end(), block, block + n);
    ok = bytes.size() <= size_t(TextureFileLimit);
  }
  ok = ok && ferror(file) == 0 && !bytes.empty();
  fclose(file);
  if (!ok)
    cause = bytes.size() > size_t(TextureFileLimit) ? "larger than any texture"
                                                    : "not an image that can be read";
  return ok;
}

}  // namespace

GltfTextureFiles& textureFilesOf(GltfDocument& document) {
  return document.textureFiles != nullptr ? *document.textureFiles : document.ownTextureFiles;
}

int readTextureFile(GltfDocument& document, const std::string& path, std::string& cause) {
  GltfTextureFiles& files = textureFilesOf(document);
  char full[PathLimit];
  int error = resolvePath(path.c_str(), full);
  if (error != 0) {
    cause = errorText(error);
    return -1;
  }
  // A drawing may name any file on the disk; only its own folders' go into the files.
  if (!insideFolders(full,
                     document.textureFolders.empty() ? workingFolder() : document.textureFolders)) {
    cause = "not inside the folder of the drawing or of its materials (--textures-from adds one)";
    return -1;
  }
  FileIdentity identity{0, 0};
  if (identifyFile(full, identity))
    for (size_t i = 0; i < files.files.size(); ++i)
      if (sameFile(files.files[i].identity, identity)) return int(i);
  GltfTextureFile file{{0, 0}, false, "", "", {}};
  std::vector<unsigned char> bytes;
  if (!readRegularFile(full, bytes, file.identity, cause)) return -1;
  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels) == 0) {
    file.cause = "not an image that can be read";
  } else if (width > TextureSideLimit || height > TextureSideLimit) {
    file.cause = "an image of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, more than " + std::to_string(TextureSideLimit) + " a side";
  } else {
    file.readable = imageForGltf(bytes, file.mimeType, file.bytes);
    if (!file.readable) file.cause = "not an image that can be read";
  }
  cause = file.cause;
  files.files.push_back(std::move(file));
  return int(files.files.size() - 1);
}
