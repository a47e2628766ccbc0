#!/usr/bin/env bash
# Plotting a page of text: a 100 KB text in a Hershey font at 5 mm, wrapped at 200 mm, to
# G-code with the travel ordered. Reports the time (median of the runs), the peak memory, and
# the pen-up travel against the reading order and against plain nearest neighbour with reversal
# (both from the machine's X0 Y0 and back to it).
#
#   bash bench/plot.sh           # 7 runs, the median reported
#   RUNS=3 bash bench/plot.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}

bash scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target strokefont >/dev/null
sf=$PWD/build-bench/strokefont
dir=$(mktemp -d /tmp/skrib-plot.XXXXXX)
trap 'rm -rf "$dir"' EXIT

$sf import-hershey /usr/share/hershey-fonts/futural.jhf -o "$dir/futural.skf"
# 100 KB of prose-like text from a fixed generator: common words, sentences, paragraphs.
python3 - "$dir/text.txt" <<'PY'
import sys
words = ("the of and a to in is you that it he was for on are as with his they at be this have "
         "from or one had by word but not what all were when your can said there use each which "
         "she do how their if will up other about out many then them these so some her would "
         "make like him into time has look two more write go see number no way could people my "
         "than first water been called who oil its now find long down day did get come made may "
         "part plotter pen").split()
s, out, capital = 12345, [], True
while sum(map(len, out)) < 102400:
    s = (s * 1664525 + 1013904223) % 2**32
    w = words[(s >> 8) % len(words)]
    out.append((w.capitalize() if capital else w))
    r = (s >> 20) % 64
    capital = r < 5
    out.append(". " if r < 4 else ".\n" if r == 4 else ", " if r < 8 else " ")
open(sys.argv[1], "w").write("".join(out)[:102400])
PY

args=(plot "$dir/futural.skf" --text-file "$dir/text.txt" --height 5mm --width 200mm)
now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
load_before=$(cut -d' ' -f1 /proc/loadavg)
for _ in $(seq "$runs"); do
  t0=$(now)
  "$sf" "${args[@]}" -o "$dir/page.gcode"
  t1=$(now)
  echo $((t1 - t0))
done | median >"$dir/ns"
load_after=$(cut -d' ' -f1 /proc/loadavg)
/usr/bin/time -v "$sf" "${args[@]}" -o "$dir/page.gcode" 2>"$dir/time" >/dev/null
peak_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$dir/time")
cpu_s=$(awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$dir/time")
travel() {  # the ordered pen-up travel in mm for an --order
  "$sf" "${args[@]}" --order "$1" --stats -o "$dir/$1.gcode" 2>&1 |
    awk '/^pen up, ordered:/ { print $4 }'
}
optimized=$(travel optimized)
nearest=$(travel nearest)
as_drawn=$(travel as-drawn)

echo "text: $(wc -c <"$dir/text.txt") bytes, $(grep -c '' "$dir/text.txt") paragraphs;" \
  "G-code: $(wc -c <"$dir/page.gcode") bytes, $(grep -c '^G1 X' "$dir/page.gcode") drawing moves"
awk -v ns="$(cat "$dir/ns")" -v kb="$peak_kb" 'BEGIN {
  printf "time (median of '"$runs"'): %.3f s (at most 1 s)\npeak memory: %.1f MB (at most 100 MB)\n",
    ns / 1e9, kb / 1024 }'
echo "load average over the timed runs: $load_before at the start, $load_after at the end ($(nproc) cores);" \
  "CPU time of one more run, user and system: $cpu_s s"
awk -v o="$optimized" -v n="$nearest" -v a="$as_drawn" 'BEGIN {
  printf "pen-up travel: as drawn %.0f mm, nearest neighbour %.0f mm, optimized %.0f mm\n", a, n, o
  printf "optimized / as drawn: %.3f (at most 0.6)\noptimized / nearest neighbour: %.3f (at most 0.85)\n",
    o / a, o / n }'
