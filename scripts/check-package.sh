#!/usr/bin/env bash
# Builds the Debian package and tries it as a user would: unpacked into a scratch root, both
# commands run on the installed sample font and the man pages read; then installed with dpkg,
# used from PATH with its man pages and bash completion, its Python module imported by the
# system interpreter, and removed again, leaving nothing.
#   check-package.sh BUILD_DIR    (as root, for dpkg -i)
set -euo pipefail
build=$1
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/skrib_*_amd64.deb "$build"/skrib_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "no package built" >&2; exit 1; }
echo "package: $deb"
dpkg-deb -I "$deb" | grep -E '^ (Package|Version|Depends|Recommends):'
version=$(dpkg-deb -f "$deb" Version)

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
bin=$root/usr/bin share=$root/usr/share
"$bin/skrib" "$share/skrib/sans.skf" | grep -q '^Char 41 (A)'
"$bin/strokefont" check "$share/skrib/sans.skf" | grep -q "within the format's limits"
"$bin/strokefont" --version | grep -qx "strokefont $version"
"$bin/strokefont" compile "$share/skrib/sans.json" -o "$root/sans.skf"
cmp "$root/sans.skf" "$share/skrib/sans.skf"
"$bin/strokefont" export-otf "$share/skrib/sans.skf" -o "$root/sans.ttf"
[ "$(head -c 4 "$root/sans.ttf" | od -An -tx1 | tr -d ' ')" = 00010000 ]
for page in skrib strokefont; do
  man -l "$share/man/man1/$page.1" 2>/dev/null | grep -q "skrib $version"
done
# What the docs name is there: the README's relative links beside the installed copy, and every
# path of this package that a man page names.
doc=$share/doc/skrib
for link in $(grep -oE '\]\([^)#:]+\)' "$doc/README.md" | sed 's/^](//; s/)$//'); do
  [ -e "$doc/$link" ] || { echo "README links $link, which the package lacks" >&2; exit 1; }
done
for path in $(sed 's/\\-/-/g' "$share"/man/man1/*.1 |
  grep -oE '/usr/share/(skrib|doc/skrib)/[A-Za-z0-9._/-]*[A-Za-z0-9]' | sort -u); do
  [ -e "$root$path" ] || { echo "a man page names $path, which the package lacks" >&2; exit 1; }
done
module=$(cd "$root" && ls usr/lib/python3/dist-packages/skrib.cpython-*.so)
[ -f "$root/usr/lib/python3/dist-packages/skrib.pyi" ]
env -i PATH=/usr/bin:/bin PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c '
import sys, skrib
assert skrib.__file__.startswith(sys.argv[1]), skrib.__file__
assert skrib.Font.load(sys.argv[2])["A"].width == 12
' "$root" "$share/skrib/sans.skf"
echo "unpacked: both commands run, man pages read, the Python module /$module imports"

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: dpkg -i skipped"
  exit 0
fi
if dpkg-query -W -f='${Status}' skrib 2>/dev/null | grep -q 'install ok installed'; then
  echo "skrib is already installed on this machine; dpkg -i skipped" >&2
  exit 0
fi
trap 'dpkg -r skrib >/dev/null 2>&1 || true; rm -rf "$root"' EXIT
dpkg -i "$deb" >/dev/null
[ "$(command -v skrib)" = /usr/bin/skrib ] && [ "$(command -v strokefont)" = /usr/bin/strokefont ]
skrib /usr/share/skrib/sans.skf | grep -q '^Char 5a (Z)'
strokefont show /usr/share/skrib/sans.skf A >/dev/null
man -w skrib >/dev/null && man -w strokefont >/dev/null
MANPAGER=cat man strokefont 2>/dev/null | grep -q 'import-hershey'
# An interactive login shell loads bash-completion, which finds strokefont's on first use.
bash -l -i -c '__load_completion strokefont && __load_completion skrib && complete -p strokefont skrib' \
  2>/dev/null | grep -c -- '-F _' | grep -qx 2
# The system interpreter finds the module where Debian keeps them, with no path set.
(cd / && env -i PATH=/usr/bin:/bin /usr/bin/python3 -c '
import skrib
assert skrib.__file__.startswith("/usr/lib/python3/dist-packages/"), skrib.__file__
font = skrib.Font.load("/usr/share/skrib/sans.skf")
assert font.render("A").startswith(b"\x89PNG")
')
echo "installed: on PATH, man pages and completion found, import skrib works"
dpkg -r skrib >/dev/null
trap 'rm -rf "$root"' EXIT
for f in /usr/bin/skrib /usr/bin/strokefont /usr/share/skrib /usr/share/doc/skrib /usr/include/skrib \
  /usr/share/bash-completion/completions/strokefont /usr/lib/libskrib-fontfile.a \
  /usr/lib/libskrib-formats.a /usr/lib/libskrib-draw.a /usr/lib/python3/dist-packages/skrib.pyi \
  /usr/lib/python3/dist-packages/"$(basename "$module")"; do
  [ ! -e "$f" ] || { echo "left behind after dpkg -r: $f" >&2; exit 1; }
done
echo "removed: nothing left behind"
