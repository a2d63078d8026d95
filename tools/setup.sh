#!/usr/bin/env bash
# Sets up a Debian or Ubuntu machine for the converter and all its tests, then
# builds it with every output (VRML, glTF and the walk-through page) in build/.
#
#   tools/setup.sh [CMAKE_ARGUMENT...]      e.g. tools/setup.sh -DZAF_WERROR=ON
#
# Installs the missing Debian packages (as root, or through sudo), uses a Node
# 18 or later where one is on PATH and else Debian's nodejs and npm, runs
# `npm ci`, and configures and builds. CMAKE_BUILD_PARALLEL_LEVEL caps the jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { printf 'setup: %s\n' "$*" >&2; }
fail() { say "$*"; exit 1; }

command -v apt-get >/dev/null && command -v dpkg-query >/dev/null \
  || fail "this script needs apt-get and dpkg (Debian or Ubuntu)"

# What each group of packages is for:
#   the build and the unit tests (zlib for the images they make); the
#   manual page check; the independent VRML reader of the viewer check; the
#   glTF output (glTF writer, JSON, image decoder, tessellator); the loader
#   and browser that check the glTF files and the page; the fuzz run of
#   .ci/run; the pictures; the fresh-clone check and the Debian package; the
#   Windows build (cross compiler, Wine, which runs it, perl and the Japanese
#   locale's sources for its comparison).
packages=(
  cmake g++ make googletest libgtest-dev
  groff-base
  view3dscene
  libtinygltf-dev nlohmann-json3-dev libstb-dev libglu1-mesa-dev libmeshoptimizer-dev
  zlib1g-dev
  assimp-utils chromium
  clang libclang-rt-dev clang-tidy
  xvfb
  git dpkg-dev
  g++-mingw-w64-x86-64-posix wine wine64 perl locales
)

# Node: one from elsewhere (nvm, NodeSource, a tarball) is kept when it is new
# enough, since Debian's npm cannot be installed beside it.
nodeMajor() { node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0; }
if command -v node >/dev/null && command -v npm >/dev/null && [ "$(nodeMajor)" -ge 18 ]; then
  say "using Node $(node --version) at $(command -v node)"
elif command -v node >/dev/null && ! dpkg-query -S "$(readlink -f "$(command -v node)")" >/dev/null 2>&1; then
  fail "the Node at $(command -v node) is older than 18 or has no npm, and is not Debian's:" \
       "install Node 18 or later there, or remove it so that Debian's nodejs and npm can be used"
else
  packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [ "${status:0:2}" = "ii" ] || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || fail "not root and no sudo: install as root: ${missing[*]}"
    sudo=(sudo)
  fi
  say "installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

# Debian's Node may still be too old (before Debian 12).
[ "$(nodeMajor)" -ge 18 ] || fail "Node $(node --version 2>/dev/null) is older than 18"

# three.js and esbuild, which the build bundles into the page, and the test
# tools, at the versions of the lock file; before CMake, so that it finds them.
npm ci --no-audit --no-fund --loglevel=error

cmake -S . -B build "$@"
cmake --build build -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

# A page built means the glTF output was built too (the page embeds it).
[ -f build/generated/html/viewer_page.h ] \
  || fail "the build lacks the glTF output or the page: see CMake's warnings above"
say "built build/zaf_vrml with VRML, glTF and the walk-through page"
