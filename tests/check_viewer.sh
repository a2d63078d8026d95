#!/bin/bash
# Reads every .wrl file below the given directories with an independent VRML 1.0
# reader (tovrmlx3d) and fails on any error or warning it reports, except the two
# that the file format itself causes. Exits 77 (skipped) when the reader is missing.
#
#   check_viewer.sh DIR...
#
# Allowed, and only in this form:
# - 'Unknown node of type "SpinGroup"', at most once per SpinGroup written: the
#   node is there for viewers that know it; this reader skips its content, so
#   each file is read a second time with the SpinGroups opened up as Separators.
# - 'Invalid sequence in a string: "\X"' where the backslash is the second byte of
#   a Shift_JIS character inside a quoted string and X is the byte after it.
#   VRML 1.0 keeps such a backslash as it is; this reader warns but keeps it too.

set -u

SKIP=77

if ! command -v tovrmlx3d > /dev/null 2>&1; then
  echo "viewer check skipped: tovrmlx3d is not installed (Debian package view3dscene)"
  exit $SKIP
fi
if [ $# -eq 0 ]; then
  echo "usage: check_viewer.sh DIR..." >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints every message of the reader that the rules above do not allow.
# Arguments: the file that was read, the file holding the reader's messages.
unexplained() {
  perl - "$1" "$2" <<'PERL'
use strict;
use warnings;
my ($wrl, $log) = @ARGV;
open(my $w, '<:raw', $wrl) or die "cannot read $wrl\n";
my $bytes = do { local $/; <$w> };
open(my $l, '<:raw', $log) or die "cannot read $log\n";
my @messages = grep { length } split /\n/, do { local $/; <$l> };

# The bytes that follow a backslash which is the second byte of a Shift_JIS
# character inside a string, in file order.
my @trails;
my ($inString, $inComment) = (0, 0);
my $n = length $bytes;
for (my $i = 0; $i < $n; ++$i) {
  my $c = ord substr($bytes, $i, 1);
  if ($inComment) { $inComment = 0 if $c == 0x0A || $c == 0x0D; next; }
  if (!$inString) {
    if ($c == 0x23) { $inComment = 1; } elsif ($c == 0x22) { $inString = 1; }
    next;
  }
  if ($c == 0x22) { $inString = 0; next; }
  if ($c == 0x5C) { ++$i; next; }    # an escape of its own: backslash and its byte
  next unless ($c >= 0x81 && $c <= 0x9F) || ($c >= 0xE0 && $c <= 0xFC);
  last if $i + 1 >= $n;
  ++$i;
  next unless ord(substr($bytes, $i, 1)) == 0x5C;
  last if $i + 1 >= $n;
  my $after = substr($bytes, $i + 1, 1);
  if ($after eq '\\') { ++$i; next; }    # written doubled: the reader reads one backslash
  push @trails, $after unless $after eq '"';
}

my $spinGroups = () = $bytes =~ /(?:^|(?<=[\r\n]))SpinGroup \{/g;
my $spinPrefix = 'tovrmlx3d: Warning: VRML/X3D: Unknown node of type "SpinGroup" (named "")';
my $sequence = qr/^tovrmlx3d: Warning: X3D: Invalid X3D file: Invalid sequence in a string: "\\(.)"\. Backslash must be followed by another backslash or double quote, for SFString and MFString \(in X3D classic \(VRML\) encoding\) and for MFString \(in X3D XML encoding\)\.$/s;

my $next = 0;
for my $m (@messages) {
  if ($m eq $spinPrefix && $spinGroups > 0) { --$spinGroups; next; }
  if ($m =~ $sequence) {
    my $byte = $1;
    ++$next while $next < @trails && $trails[$next] ne $byte;
    if ($next < @trails) { ++$next; next; }
  }
  print "$m\n";
}
PERL
}

# A copy of the file in which each SpinGroup opening (three lines) is a Separator
# opening followed by two empty lines, so that line numbers stay the same.
openSpinGroups() {
  perl -0777 -pe 's/(?:^|(?<=[\r\n]))SpinGroup \{([^\r\n]*)(\r\n|\r|\n)  rotation [^\r\n]*(\r\n|\r|\n)  local TRUE(\r\n|\r|\n)/Separator {$1$2$3$4/g' "$1" > "$2"
}

# Reads one file as it stands; prints its unexplained messages, fails on any.
readOnce() {
  local file=$1 label=$2 log="$work/messages"
  tovrmlx3d "$file" --encoding=classic > /dev/null 2> "$log"
  local status=$?
  local bad
  bad=$(unexplained "$file" "$log")
  if [ $status -ne 0 ] || [ -n "$bad" ]; then
    echo "FAIL $label (exit status $status)"
    [ -n "$bad" ] && printf '%s\n' "$bad" | sed 's/^/    /'
    return 1
  fi
  return 0
}

files=()
for dir in "$@"; do
  if [ ! -d "$dir" ]; then
    echo "FAIL no such directory: $dir"
    exit 1
  fi
  while IFS= read -r -d '' f; do files+=("$f"); done \
    < <(find "$dir" -type f -name '*.wrl' -print0 | sort -z)
done

if [ ${#files[@]} -eq 0 ]; then
  echo "FAIL no .wrl files found in: $*"
  exit 1
fi

failed=0
for f in "${files[@]}"; do
  ok=1
  readOnce "$f" "$f" || ok=0
  if grep -q 'SpinGroup {' "$f"; then
    opened="$work/opened.wrl"
    openSpinGroups "$f" "$opened"
    readOnce "$opened" "$f (SpinGroups read as Separators)" || ok=0
  fi
  [ $ok -eq 1 ] || failed=$((failed + 1))
done

echo "viewer check: tovrmlx3d read ${#files[@]} files, $failed with complaints"
[ $failed -eq 0 ]
