#!/usr/bin/env bash
# Tries each Debian package on a machine that has nothing but a minimal Debian and what the
# package's Depends bring: a fresh root made by mmdebstrap from the host's mirror, into which
# apt installs the package alone (and, for the libraries, the compiler that a developer
# brings). A Depends that is missing shows as a command, a build or an import that fails there.
#   try-alone.sh SKRIB.deb LIBSKRIB-DEV.deb PYTHON3-SKRIB.deb SOURCE_DIR    (as root)
set -euo pipefail
deb=$1 dev=$2 py=$3 src=$4
. /etc/os-release
suite=${VERSION_CODENAME:?}
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
mirror=${mirror:-http://deb.debian.org/debian}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/samples/sans.skf" "$src/samples/sans.json" "$work/"
cp -r "$src/tests/downstream" "$work/downstream"

# alone PACKAGE.deb EXTRA_PACKAGES SCRIPT: the script runs as root in the fresh root, in a copy
# of the scratch folder at the same path (where apt inside the root finds the package).
alone() {
  local package=$1 extra=$2 script=$3 name
  name=$(dpkg-deb -f "$package" Package)
  cp "$package" "$work/$name.deb"
  printf 'set -euo pipefail\ncd "%s"\n%s\n' "$work" "$script" > "$work/try.sh"
  if ! mmdebstrap --quiet --variant=apt --include="$work/$name.deb" ${extra:+--include="$extra"} \
      --setup-hook="mkdir -p \"\$1$work\"" --setup-hook="sync-in $work $work" \
      --customize-hook="chroot \"\$1\" bash $work/try.sh" \
      "$suite" /dev/null "$mirror" > "$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "$name fails on a machine with only its Depends" >&2
    exit 1
  fi
  echo "$name alone: $(tail -n 1 "$work/log")"
}

alone "$deb" "" '
skrib sans.skf | grep -q "^Char 41 (A)"
strokefont check sans.skf | grep -q "within the format'"'"'s limits"
strokefont compile sans.json -o out.skf && cmp out.skf sans.skf
strokefont export-otf sans.skf -o sans.ttf
strokefont render sans.skf HELLO -o hello.png && head -c 4 hello.png | grep -q PNG
echo "the commands run"'

alone "$dev" "g++,cmake,ninja-build" '
cmake -S downstream -B build -G Ninja >/dev/null && cmake --build build >/dev/null
build/glyphs sans.skf | grep -qx "44 glyphs, within the limits"
build/line | grep -qx "2 glyphs, 4 characters set, PNG drawn"
c++ -std=c++20 -o line-pc downstream/line.cpp $(pkg-config --cflags --libs skrib-draw)
./line-pc | grep -qx "2 glyphs, 4 characters set, PNG drawn"
echo "a program builds on the libraries by CMake and by pkg-config"'

alone "$py" "" '
python3 -c "
import skrib
font = skrib.Font.load(\"sans.skf\")
assert font[\"A\"].width == 12
assert font.render(\"A\").startswith(b\"\\x89PNG\")
print(\"the module imports and draws\")"'
