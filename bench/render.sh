#!/usr/bin/env bash
# Pictures: strokefont render (and sheet) straight to PNG against the way round through SVG that
# a user would otherwise take (strokefont to SVG, then rsvg-convert to PNG), whole processes.
#
#   bash bench/render.sh          # 21 runs of each, the median reported
#   RUNS=51 bash bench/render.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-21}

bash scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target strokefont >/dev/null
sf=$PWD/build-bench/strokefont
dir=$(mktemp -d /tmp/skrib-render.XXXXXX)
trap 'rm -rf "$dir"' EXIT

# A font of all 256 codes, for the sheet: the Hershey roman glyphs, repeated.
$sf import-hershey /usr/share/hershey-fonts/timesr.jhf -o "$dir/timesr.skf"
$sf export "$dir/timesr.skf" -o "$dir/timesr.json"
python3 - "$dir/timesr.json" "$dir/full.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
g = d["glyphs"]
d["glyphs"] = [{"code": c, "width": g[c % len(g)]["width"], "strokes": g[c % len(g)]["strokes"]}
               for c in range(256)]
del d["layout"]
json.dump(d, open(sys.argv[2], "w"))
PY
$sf compile "$dir/full.json" -o "$dir/full.skf"
line="THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG, 0123456789 TIMES"  # 60 characters

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms() { awk -v ns="$1" 'BEGIN { printf "%.1f", ns / 1e6 }'; }
# the median nanoseconds of a shell command line
timed() {
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(now)
    eval "$1" >/dev/null
    t1=$(now)
    echo $((t1 - t0))
  done | median
}

printf '%-34s %12s %22s %7s\n' "" "PNG straight" "SVG + rsvg-convert" "ratio"
compare() {
  local name=$1 direct=$2 via=$3
  local a b
  a=$(timed "$direct")
  b=$(timed "$via")
  printf '%-34s %10s ms %19s ms %7s\n' "$name" "$(ms "$a")" "$(ms "$b")" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", b / a }')"
}
compare "render, a line of 60 characters" \
  "$sf render samples/sans.skf '$line' -o $dir/a.png" \
  "$sf render samples/sans.skf '$line' -o $dir/a.svg && rsvg-convert $dir/a.svg -o $dir/b.png"
compare "sheet of a 256-code font" \
  "$sf sheet $dir/full.skf -o $dir/s.png" \
  "$sf sheet $dir/full.skf -o $dir/s.svg && rsvg-convert $dir/s.svg -o $dir/t.png"
