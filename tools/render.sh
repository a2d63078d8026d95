#!/bin/bash
# Renders a VRML file to a PNG picture with view3dscene under a virtual X server.
#
#   tools/render.sh FILE.wrl OUT.png [WIDTHxHEIGHT]
#
# Needs the Debian packages view3dscene and xvfb. The picture is taken from the
# file's own PerspectiveCamera when it has one; otherwise from a camera added in
# front, to the left of and above the scene, aimed at the middle of all points
# of the file's Coordinate3 nodes so that they all show. view3dscene does not know
# SpinGroup and would leave a spinning layer out, so the picture is taken of a
# copy in which each SpinGroup is a plain Separator: the layer shows at rest.

set -eu

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: tools/render.sh FILE.wrl OUT.png [WIDTHxHEIGHT]" >&2
  exit 2
fi
file=$1
out=$2
size=${3:-480x360}

for tool in view3dscene xvfb-run; do
  if ! command -v $tool > /dev/null 2>&1; then
    echo "render.sh: $tool is missing (apt-get install -y view3dscene xvfb)" >&2
    exit 1
  fi
done
[ -f "$file" ] || { echo "render.sh: no such file: $file" >&2; exit 1; }

case $out in /*) ;; *) out="$PWD/$out" ;; esac

# The copy stands next to the file, so that texture file names still resolve.
dir=$(cd "$(dirname "$file")" && pwd)
copy=$(mktemp "$dir/.render-XXXXXX.wrl")
trap 'rm -f "$copy"' EXIT
perl -0777 -pe 's/(?:^|(?<=[\r\n]))SpinGroup \{([^\r\n]*)(\r\n|\r|\n)  rotation [^\r\n]*(\r\n|\r|\n)  local TRUE(\r\n|\r|\n)/Separator {$1$2$3$4/g' \
  "$file" > "$copy"

if ! grep -q '^PerspectiveCamera {' "$copy"; then
  perl -0777 -i -pe '
    my ($lo, $hi);
    while (/^\t\t\t(-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+),\r?$/mg) {
      my @p = ($1, $2, $3);
      for my $k (0 .. 2) {
        $lo->[$k] = $p[$k] if !defined $lo->[$k] || $p[$k] < $lo->[$k];
        $hi->[$k] = $p[$k] if !defined $hi->[$k] || $p[$k] > $hi->[$k];
      }
    }
    if ($lo) {
      my @c = map { ($lo->[$_] + $hi->[$_]) / 2 } 0 .. 2;
      my $r = sqrt(eval { my $s = 0; $s += ($hi->[$_] - $lo->[$_]) ** 2 / 4 for 0 .. 2; $s });
      $r = 1 if $r == 0;
      my ($angle, $turn, $rise) = (0.7, 0.5, 0.5);   # view angle, from -y towards -x, up
      my $dist = $r / sin($angle / 2);
      my @eye = ($c[0] - $dist * cos($rise) * sin($turn),
                 $c[1] - $dist * cos($rise) * cos($turn),
                 $c[2] + $dist * sin($rise));
      # Camera axes: right, up and backwards, as a rotation of the default
      # camera (looking along -z with +y up), then as axis and angle.
      my @f = map { $c[$_] - $eye[$_] } 0 .. 2;
      my $n = sqrt($f[0]**2 + $f[1]**2 + $f[2]**2); @f = map { $_ / $n } @f;
      my @rt = ($f[1], -$f[0], 0); $n = sqrt($rt[0]**2 + $rt[1]**2); @rt = map { $_ / $n } @rt;
      my @up = ($rt[1]*$f[2] - $rt[2]*$f[1], $rt[2]*$f[0] - $rt[0]*$f[2], $rt[0]*$f[1] - $rt[1]*$f[0]);
      my @bk = map { -$_ } @f;
      my @m = ([$rt[0], $up[0], $bk[0]], [$rt[1], $up[1], $bk[1]], [$rt[2], $up[2], $bk[2]]);
      my $tr = $m[0][0] + $m[1][1] + $m[2][2];
      my $a = atan2(sqrt(($m[2][1]-$m[1][2])**2 + ($m[0][2]-$m[2][0])**2 + ($m[1][0]-$m[0][1])**2), $tr - 1);
      my @ax = ($m[2][1]-$m[1][2], $m[0][2]-$m[2][0], $m[1][0]-$m[0][1]);
      $n = sqrt($ax[0]**2 + $ax[1]**2 + $ax[2]**2); @ax = $n > 0 ? map { $_ / $n } @ax : (1, 0, 0);
      my $camera = sprintf("PerspectiveCamera {\n\tposition %f %f %f\n\torientation %f %f %f %f\n\theightAngle %f\n\t}\n",
                           @eye, @ax, $a, $angle);
      s/\A(#VRML V1\.0 ascii[^\n]*\n)/$1$camera/;
    }' "$copy"
fi

rm -f "$out"
xvfb-run -a view3dscene "$copy" --hide-extras --hide-menu --geometry "$size" \
  --no-sound --screenshot 0 "$out"
[ -s "$out" ] || { echo "render.sh: view3dscene wrote no picture" >&2; exit 1; }
echo "rendered $out"
