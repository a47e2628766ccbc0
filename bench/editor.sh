#!/usr/bin/env bash
# The editor's speed in the browser (bench/editor.mjs): page ready for 256 glyphs, frames of a
# drag of one point and of a selection of 100 points in 300-point glyphs. Builds the release
# command first.
#   bash bench/editor.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target strokefont >/dev/null
bash tests/browser/run.sh "$PWD/bench/editor.mjs" "$PWD/build/strokefont" "${1:-5}"
