#!/usr/bin/env bash
# Builds the Debian packages (skrib, libskrib-dev, python3-skrib) and tries them as a user would:
# unpacked into a scratch root, both commands run on the installed sample font and the man pages
# read; then each installed alone into a fresh minimal Debian root where apt brings only what
# its Depends name, and used there (the commands; a program built on the libraries by CMake and
# by pkg-config; the module imported); then all three installed here with dpkg, used from PATH
# with their man pages and bash completion, and removed again, leaving nothing.
#   check-package.sh BUILD_DIR    (as root, for dpkg -i and the fresh roots)
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")/.." && pwd)
(cd "$build" && rm -f ./*.deb && cpack -G DEB >/dev/null)
deb_of() {
  local deb
  deb=$(ls "$build"/"$1"_*.deb 2>/dev/null | head -1)
  [ -n "$deb" ] || { echo "no package $1 built" >&2; exit 1; }
  echo "$deb"
}
deb=$(deb_of skrib) dev=$(deb_of libskrib-dev) py=$(deb_of python3-skrib)
for d in "$deb" "$dev" "$py"; do
  echo "package: $d"
  dpkg-deb -I "$d" | grep -E '^ (Package|Version|Depends|Recommends):'
  pkg=$(dpkg-deb -f "$d" Package)
  # Every package carries its machine-readable copyright file.
  contents=$(dpkg-deb -c "$d")
  grep -q "\./usr/share/doc/$pkg/copyright$" <<<"$contents" ||
    { echo "$pkg has no /usr/share/doc/$pkg/copyright" >&2; exit 1; }
done
version=$(dpkg-deb -f "$deb" Version)
# Each part in its own package: no command or man page among the libraries, no header beside
# the commands.
# (The commands' own modules, in /usr/lib/skrib/, are no library to build on.)
dev_files=$(dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -E '\.(a|h|pc|so)$' |
  grep -v '^\./usr/lib/skrib/' || true)
[ -z "$dev_files" ] || { echo "skrib carries development files: $dev_files" >&2; exit 1; }
! dpkg-deb -c "$dev" | grep -E '/usr/bin/|\.so$' || { echo "libskrib-dev carries programs" >&2; exit 1; }
! dpkg-deb -c "$py" | grep -E '/usr/bin/|\.h$' || { echo "python3-skrib carries more than the module" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for d in "$deb" "$dev" "$py"; do dpkg -x "$d" "$root"; done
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
bash "$here/scripts/try-alone.sh" "$deb" "$dev" "$py" "$here"

for pkg in skrib libskrib-dev python3-skrib; do
  if dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    echo "$pkg is already installed on this machine; dpkg -i skipped" >&2
    exit 0
  fi
done
trap 'dpkg -r python3-skrib libskrib-dev skrib >/dev/null 2>&1 || true; rm -rf "$root"' EXIT
dpkg -i "$deb" "$dev" "$py" >/dev/null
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
dpkg -r python3-skrib libskrib-dev skrib >/dev/null
trap 'rm -rf "$root"' EXIT
for f in /usr/bin/skrib /usr/bin/strokefont /usr/share/skrib /usr/share/doc/skrib /usr/include/skrib \
  /usr/share/bash-completion/completions/strokefont /usr/lib/libskrib-fontfile.a \
  /usr/lib/libskrib-formats.a /usr/lib/libskrib-draw.a /usr/lib/python3/dist-packages/skrib.pyi \
  /usr/share/doc/libskrib-dev /usr/share/doc/python3-skrib \
  /usr/lib/python3/dist-packages/"$(basename "$module")"; do
  [ ! -e "$f" ] || { echo "left behind after dpkg -r: $f" >&2; exit 1; }
done
echo "removed: nothing left behind"
