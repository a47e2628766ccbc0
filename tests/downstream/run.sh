#!/usr/bin/env bash
# Installs the built tree into a scratch prefix, then builds the downstream program against it
# twice, by the CMake package and by pkg-config, and runs both on the sample font.
#   run.sh BUILD_DIR SAMPLE_FONT WORK_DIR
set -euo pipefail
build=$1 font=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

want="44 glyphs, within the limits
0,0 5,14 10,0
2,5 8,5"

cmake -S "$here" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
got=$("$work/cmake-build/glyphs" "$font")
[ "$got" = "$want" ] || { printf 'CMake package build printed:\n%s\n' "$got"; exit 1; }
want_line="2 glyphs, 4 characters set, PNG drawn"
got=$("$work/cmake-build/line")
[ "$got" = "$want_line" ] || { printf 'CMake package build of line printed:\n%s\n' "$got"; exit 1; }

pc=$(find "$work/prefix" -name skrib-fontfile.pc)
flags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs skrib-fontfile)
# shellcheck disable=SC2086
c++ -std=c++20 -o "$work/glyphs-pc" "$here/main.cpp" $flags
got=$("$work/glyphs-pc" "$font")
[ "$got" = "$want" ] || { printf 'pkg-config build printed:\n%s\n' "$got"; exit 1; }
flags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs skrib-draw)
# shellcheck disable=SC2086
c++ -std=c++20 -o "$work/line-pc" "$here/line.cpp" $flags
got=$("$work/line-pc")
[ "$got" = "$want_line" ] || { printf 'pkg-config build of line printed:\n%s\n' "$got"; exit 1; }
echo "downstream builds and runs"
