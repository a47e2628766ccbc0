#!/usr/bin/env bash
# Importing the largest of LibreCAD's stroke fonts (azomix.lff: 7,094 glyphs, 5.4 MB), the 256
# codes of a code page chosen from it, as a whole process. Reports the time (median of the
# runs) and the peak memory; the goal is at most 0.2 s and 50 MB.
#
#   bash bench/cad.sh           # 11 runs, the median reported
#   RUNS=3 bash bench/cad.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-11}

bash scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target strokefont >/dev/null
sf=$PWD/build-bench/strokefont
font=/usr/share/librecad/fonts/azomix.lff
dir=$(mktemp -d /tmp/skrib-cad.XXXXXX)
trap 'rm -rf "$dir"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for encoding in latin1 cp1251; do
  times=()
  for ((k = 0; k < runs; k++)); do
    t0=$(date +%s%N)
    "$sf" import-lff "$font" -o "$dir/out.skf" --encoding "$encoding" 2>/dev/null
    t1=$(date +%s%N)
    times+=($((t1 - t0)))
  done
  ms=$(printf '%s\n' "${times[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
  kb=$(/usr/bin/time -v "$sf" import-lff "$font" -o "$dir/out.skf" --encoding "$encoding" 2>&1 \
    >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }')
  echo "import-lff azomix.lff --encoding $encoding: $ms ms, peak $((kb / 1024)) MB"
done
