#!/usr/bin/env bash
# Outline fonts read as stroked fonts: strokefont import-otf of DejaVu Sans, the 256 codes of
# Latin-1 (191 of them in the font), as outlines and as centre lines, and of a single-line export
# of the Hershey font futural, as whole processes, each the median of 21 runs.
#
#   bash bench/otf_import.sh
#   RUNS=51 bash bench/otf_import.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-21}
sans=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

bash scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target strokefont >/dev/null
sf=$PWD/build-bench/strokefont
dir=$(mktemp -d /tmp/skrib-otf-import.XXXXXX)
trap 'rm -rf "$dir"' EXIT
$sf import-hershey /usr/share/hershey-fonts/futural.jhf -o "$dir/futural.skf"
$sf export-otf "$dir/futural.skf" -o "$dir/futural.ttf" --single-line 2>/dev/null

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
timed() {
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(now)
    eval "$1" >/dev/null 2>&1
    t1=$(now)
    echo $((t1 - t0))
  done | median
}
row() { printf '%-52s %8s ms\n' "$1" "$(awk -v ns="$2" 'BEGIN { printf "%.1f", ns / 1e6 }')"; }

echo "$(nproc) cores, $runs runs each, medians:"
row "import-otf --outline, DejaVu Sans (goal 300 ms)" "$(timed "$sf import-otf $sans -o $dir/o.skf --outline")"
row "import-otf --centerline, DejaVu Sans (goal 2000 ms)" "$(timed "$sf import-otf $sans -o $dir/c.skf --centerline")"
row "import-otf --centerline --cap auto, DejaVu Sans" "$(timed "$sf import-otf $sans -o $dir/a.skf --centerline --cap auto")"
row "import-otf of futural's single-line export" "$(timed "$sf import-otf $dir/futural.ttf -o $dir/f.skf")"
# The same on one core: the glyphs are fitted to the grid on several threads.
row "import-otf --outline, DejaVu Sans, one core" "$(timed "taskset -c 0 $sf import-otf $sans -o $dir/o.skf --outline")"
row "import-otf --centerline, DejaVu Sans, one core" "$(timed "taskset -c 0 $sf import-otf $sans -o $dir/c.skf --centerline")"
w=$( { /usr/bin/time -f '%e s, %M KB' $sf import-otf $sans -o "$dir/c.skf" --centerline 2>&1 >/dev/null; } | tail -1)
printf '%-52s %11s\n' "import-otf --centerline, time and peak memory" "$w"
