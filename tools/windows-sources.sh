#!/usr/bin/env bash
# The source of the mesh codec library for the Windows build: Debian ships it
# for Linux only, so the Windows build compiles Debian's own source package,
# of the very version the Linux build links, so that both write the same
# compressed bytes. apt checks the package against Debian's signed index.
#   tools/windows-sources.sh DIR    leaves the source in DIR (src/meshoptimizer.h ...)
set -euo pipefail
target=${1:?usage: tools/windows-sources.sh DIR}
if [ -f "$target/src/meshoptimizer.h" ]; then exit 0; fi

version=$(dpkg-query -W -f='${Version}' libmeshoptimizer-dev 2>/dev/null || true)
if [ -z "$version" ]; then
  echo "windows-sources: libmeshoptimizer-dev is not installed; its version decides the source" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A list of Debian's source packages of its own, so that the machine's apt
# set-up stays as it was.
mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial"
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
cat > "$work/parts/debian-source.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/parts"
     -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache")
# As root apt would hand the download to its own user, who cannot write here.
[ "$(id -u)" -ne 0 ] || apt+=(-o APT::Sandbox::User=root)
"${apt[@]}" update >/dev/null
(cd "$work" && "${apt[@]}" source --download-only "meshoptimizer=$version" >/dev/null)
# apt has checked every file against the signed index already; the
# uploader's own signature of the .dsc needs a keyring that is not needed here.
dpkg-source -x "$work"/meshoptimizer_*.dsc "$work/source" >/dev/null 2>&1
mkdir -p "$(dirname "$target")"
rm -rf "$target"
mv "$work/source" "$target"
