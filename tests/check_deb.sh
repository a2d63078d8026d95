#!/usr/bin/env bash
# Makes the Debian package from the build into a temporary folder and checks
# its name, its fields, that it holds the converter, the manual page and the
# docs under /usr, and that the converter unpacked from it runs.
# Reports itself skipped (77) where dpkg-deb or dpkg-shlibdeps is missing.
#
#   tests/check_deb.sh BUILD VERSION
set -euo pipefail
build=$1 version=$2
for tool in dpkg-deb dpkg-shlibdeps cpack; do
  command -v $tool >/dev/null || { echo "no $tool: Debian package check skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; exit 1; }
deb="$work/zaf_vrml_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no $(basename "$deb"): $(ls "$work")"; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = zaf-vrml ] || { echo "package: $(dpkg-deb -f "$deb" Package)"; exit 1; }
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "version: $(dpkg-deb -f "$deb" Version)"; exit 1; }
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || { echo "not amd64"; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || { echo "no libc6 among the dependencies"; exit 1; }
dpkg-deb -c "$deb" > "$work/contents"
for file in ./usr/bin/zaf_vrml ./usr/share/man/man1/zaf_vrml.1 ./usr/share/doc/zaf_vrml/README.md \
    ./usr/share/doc/zaf_vrml/interchange.md ./usr/share/doc/zaf_vrml/LICENSE; do
  grep -q " $file\$" "$work/contents" || { echo "the package lacks $file"; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/bin/zaf_vrml" --version)" = "zaf_vrml $version" ] || { echo "the packaged converter fails"; exit 1; }
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
