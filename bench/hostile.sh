#!/usr/bin/env bash
# Hostile inputs that once took time out of all proportion, whole processes:
#  - compile of one JSON object of N unknown keys (it was quadratic in N: 100k keys took 20 s);
#    the times should grow with N, not with its square;
#  - show of a text of 10,000 line ends with COLUMNS=99999 (it took 52 s);
#  - import-svg of a glyph of N curves that the grid shrinks to one point (its grid fitting was
#    quadratic: 20,000 curves took 7.9 s, 60,000 took 59 s).
#
#   bash bench/hostile.sh          # 5 runs of each, the median reported
#   RUNS=9 bash bench/hostile.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}

bash scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target strokefont >/dev/null
sf=$PWD/build-bench/strokefont
dir=$(mktemp -d /tmp/skrib-hostile.XXXXXX)
trap 'rm -rf "$dir"' EXIT

# The median wall time of a command over the runs, in milliseconds.
median_ms() {
  for ((k = 0; k < runs; k++)); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000))
  done | sort -n | sed -n "$(((runs + 1) / 2))p"
}

printf '| input | median |\n|---|---|\n'
for n in 25000 50000 100000 200000 400000; do
  python3 -c "import sys; n=int(sys.argv[1]); sys.stdout.write('{' + ','.join('\"k%d\":0' % k for k in range(n)) + '}')" \
    "$n" > "$dir/keys.json"
  printf '| compile, one object of %d keys (%d KB) | %s ms |\n' "$n" \
    $(($(stat -c %s "$dir/keys.json") / 1024)) "$(median_ms "$sf" compile "$dir/keys.json" -o "$dir/x.skf")"
done
text=$(python3 -c "import sys; sys.stdout.write(chr(10) * 10000 + 'X')")
printf '| show, 10,000 line ends, COLUMNS=99999 | %s ms |\n' \
  "$(COLUMNS=99999 median_ms "$sf" show samples/sans.skf "$text")"
for n in 20000 60000 180000; do
  python3 -c "import sys; n=int(sys.argv[1]); sys.stdout.write(
    '<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"500\">'
    '<font-face units-per-em=\"1000\" cap-height=\"700\"/><glyph unicode=\"A\" horiz-adv-x=\"600\" '
    'd=\"M 0 0 q 0 9e99 0 0' + ' 9e9 0 0 0' * n + '\"/></font></defs></svg>')" "$n" > "$dir/curves.svg"
  printf '| import-svg, a glyph of %d curves on one grid point (%d KB) | %s ms |\n' "$n" \
    $(($(stat -c %s "$dir/curves.svg") / 1024)) "$(median_ms "$sf" import-svg "$dir/curves.svg" -o "$dir/c.skf")"
done
