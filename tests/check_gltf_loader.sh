#!/bin/bash
# Reads every .glb below GLB_DIR with an independent native loader (assimp) and
# checks that its counts agree with the file's own JSON and with the VRML file
# of the same run: meshes (one per glTF primitive), triangles and line
# segments, lights, cameras and animations. The VRML file of GLB_DIR/P.glb is
# WRL_DIR/P.wrl. Exits 77 (skipped) when assimp is missing.
#
#   check_gltf_loader.sh GLB_DIR WRL_DIR [GLB_DIR WRL_DIR]...
#
# What the VRML file holds, in glTF: every face set of n points that has an
# area gives at least one triangle and at most n - 2 (points on its straight
# edges give none), a sphere 960 (32 around, 16 from pole to pole, less the
# slivers at the poles), a cylinder 128 (64 round its side, 32 in each cap), a cone 64;
# every line of a line set one segment; every light a light; every SpinGroup
# that turns (an axis and an angle that are not 0) an animation; and there is
# always one camera. assimp refuses a file without any shape; for such a file
# only the glTF file and the VRML file are compared.

set -u

SKIP=77
if ! command -v assimp > /dev/null 2>&1; then
  echo "glTF loader check skipped: assimp is not installed (Debian package assimp-utils)"
  exit $SKIP
fi
if [ $# -eq 0 ] || [ $(($# % 2)) -ne 0 ]; then
  echo "usage: check_gltf_loader.sh GLB_DIR WRL_DIR [GLB_DIR WRL_DIR]..." >&2
  exit 2
fi

# Compares the loader's counts (standard input) with the glTF and VRML files.
read -r -d '' check <<'PERL'
use strict;
use warnings;
use JSON::PP;

my ($glb, $wrl) = @ARGV;
my $info = do { local $/; <STDIN> };
my %loaded;
for my $key ('Meshes', 'Faces', 'Lights', 'Cameras', 'Animations') {
  $loaded{$key} = $info =~ /^$key:\s+(\d+)/m ? $1 : -1;
}

# The glTF file's own JSON chunk.
open(my $g, '<:raw', $glb) or die "cannot read $glb\n";
my $bytes = do { local $/; <$g> };
my $length = unpack('V', substr($bytes, 12, 4));
my $gltf = JSON::PP->new->utf8->decode(substr($bytes, 20, $length));
# The loader counts every mesh once; the scene shows a mesh as often as nodes place it.
my ($primitives, $triangles, $segments) = (0, 0, 0);
my ($placedTriangles, $placedSegments) = (0, 0);
my @meshes = @{ $gltf->{meshes} // [] };
my @uses = (0) x @meshes;
$uses[$_->{mesh}]++ for grep { defined $_->{mesh} } @{ $gltf->{nodes} // [] };
for my $m (0 .. $#meshes) {
  for my $p (@{ $meshes[$m]{primitives} }) {
    $primitives++;
    my $count = $gltf->{accessors}[$p->{indices}]{count};
    if (($p->{mode} // 4) == 1) {
      $segments += $count / 2;
      $placedSegments += $uses[$m] * $count / 2;
    } else {
      $triangles += $count / 3;
      $placedTriangles += $uses[$m] * $count / 3;
    }
  }
}
my $lights = scalar @{ $gltf->{extensions}{KHR_lights_punctual}{lights} // [] };
my $cameras = scalar @{ $gltf->{cameras} // [] };
my $animations = scalar @{ $gltf->{animations} // [] };

# What the VRML file of the same run holds.
open(my $w, '<:raw', $wrl) or die "cannot read $wrl\n";
my @lines = split /\r\n|\r/, do { local $/; <$w> };
my %scene = (triangles => 0, fewest => 0, segments => 0, lights => 0, spins => 0);
my ($inLines, $inFaces, $inPoints) = (0, 0, 0);
my @points;
for my $line (@lines) {
  if ($line =~ /^\tCoordinate3 \{/) { $inPoints = 1; @points = (); next }
  if ($inPoints) {
    if ($line =~ /^\t\t\t(\S+) (\S+) (\S+),$/) { push @points, [$1, $2, $3]; next }
    $inPoints = 0 if $line =~ /^\t\t\t\]/;
  }
  $scene{lights}++ if $line =~ /^\t(PointLight|SpotLight|DirectionalLight) \{/;
  if ($line =~ /^  rotation\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)/) {
    $scene{spins}++ if $4 != 0 && ($1 != 0 || $2 != 0 || $3 != 0);
  }
  for my $shape (['Sphere', 960], ['Cylinder', 128], ['Cone', 64]) {
    next unless $line =~ /^\t\t$shape->[0] \{/;
    $scene{triangles} += $shape->[1];
    $scene{fewest} += $shape->[1];
  }
  if ($line =~ /^\tIndexedLineSet \{/) { $inLines = 1; next }
  if ($line =~ /^\tIndexedFaceSet \{/) { $inFaces = 1; next }
  if ($inLines) {
    if ($line =~ /^\t\t\t\]/) { $inLines = 0; next }
    $scene{segments}++ if $line =~ /^\t\t\t\d+, \d+, -1,/;
  }
  if ($inFaces && $line =~ /^\t\t\t((?:\d+, )+)-1,$/) {
    my $n = () = $1 =~ /\d+/g;
    $scene{triangles} += $n - 2 if $n >= 3;
    # A face has an area when its Newell normal (over the first of its two copies) is not 0.
    my @normal = (0, 0, 0);
    for my $i (0 .. $n - 1) {
      my ($a, $b) = ($points[$i], $points[($i + 1) % $n]);
      $normal[0] += ($a->[1] - $b->[1]) * ($a->[2] + $b->[2]);
      $normal[1] += ($a->[2] - $b->[2]) * ($a->[0] + $b->[0]);
      $normal[2] += ($a->[0] - $b->[0]) * ($a->[1] + $b->[1]);
    }
    $scene{fewest} += 1 if $n >= 3 && ($normal[0] != 0 || $normal[1] != 0 || $normal[2] != 0);
    $inFaces = 0;
  }
}

my @wrong;
# assimp refuses a scene without a single shape ("No materials remaining"): then
# only the glTF and VRML files are compared, and both must hold no shape.
if ($loaded{Meshes} < 0 && $info =~ /No materials remaining/ && $primitives == 0) {
  $loaded{$_->[0]} = $_->[1] for ['Meshes', 0], ['Faces', 0], ['Lights', $lights], ['Cameras', 1],
    ['Animations', $animations];
}
push @wrong, "meshes: assimp $loaded{Meshes}, glTF primitives $primitives" if $loaded{Meshes} != $primitives;
push @wrong, "faces: assimp $loaded{Faces}, glTF " . ($triangles + $segments) if $loaded{Faces} != $triangles + $segments;
push @wrong, "lights: assimp $loaded{Lights}, glTF $lights, VRML $scene{lights}"
  if $loaded{Lights} != $lights || $lights != $scene{lights};
push @wrong, "cameras: assimp $loaded{Cameras}, glTF $cameras" if $loaded{Cameras} != 1 || $cameras != 1;
push @wrong, "animations: assimp $loaded{Animations}, glTF $animations, VRML $scene{spins}"
  if $loaded{Animations} != $animations || $animations != $scene{spins};
push @wrong, "triangles: glTF $placedTriangles placed, VRML from $scene{fewest} to $scene{triangles}"
  if $placedTriangles > $scene{triangles} || $placedTriangles < $scene{fewest};
push @wrong, "line segments: glTF $placedSegments placed, VRML $scene{segments}"
  if $placedSegments != $scene{segments};
if (@wrong) {
  print "FAIL $glb: $_\n" for @wrong;
  exit 1;
}
print "ok $glb: $primitives meshes, $placedTriangles triangles placed, $segments segments, $lights lights, $animations animations\n";
PERL

checked=0
failed=0
while [ $# -gt 0 ]; do
  glbs=$1
  wrls=$2
  shift 2
  while IFS= read -r -d '' glb; do
    relative=${glb#"$glbs"/}
    wrl="$wrls/${relative%.glb}.wrl"
    if [ ! -f "$wrl" ]; then
      echo "FAIL $glb: no VRML file $wrl"
      failed=$((failed + 1))
      continue
    fi
    info=$(assimp info "$glb" 2>&1)
    if ! perl -e "$check" "$glb" "$wrl" <<<"$info"; then
      failed=$((failed + 1))
    fi
    checked=$((checked + 1))
  done < <(find "$glbs" -name '*.glb' -type f -print0 | sort -z)
done

echo "glTF loader check: $((checked - failed)) passed, $failed failed"
[ $failed -eq 0 ] && [ $checked -gt 0 ]
