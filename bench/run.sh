#!/usr/bin/env bash
# The throughput benchmark: skrib against cat writing the same bytes, on the costliest font the
# format allows (a report of some 409 MB) and on the sample font; skrib's peak memory on those
# and on long hostile files; then the micro-benchmarks.
#
#   bash bench/run.sh            # 7 runs of each worst-case command, 5 loops of 1000 small runs
#   RUNS=3 LOOPS=2 bash bench/run.sh
#   BENCH_DIR=/some/disk bash bench/run.sh   # where the reports are written (default: a folder
#                                            # made under /tmp, removed at the end)
#
# Every figure is the median of its runs. The page cache is flushed with sync before each timed
# run, so that one run's writeback does not land in the next one's time.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}
loops=${LOOPS:-5}
small_runs=${SMALL_RUNS:-1000}

bash scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
build=build-bench
skrib=$build/skrib

own_dir=""
if [ -z "${BENCH_DIR:-}" ]; then
  own_dir=$(mktemp -d /tmp/skrib-bench.XXXXXX)
  BENCH_DIR=$own_dir
fi
trap '[ -n "$own_dir" ] && rm -rf "$own_dir"' EXIT
font=$BENCH_DIR/worst.skf
report=$BENCH_DIR/worst.txt
out=$BENCH_DIR/out.txt

now() { date +%s%N; }
# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# nanoseconds that the command takes, its output going to $out (emptied beforehand, untimed)
timed() {
  rm -f "$out"
  sync
  local t0 t1
  t0=$(now)
  "$@" >"$out"
  t1=$(now)
  echo $((t1 - t0))
}
peak_kb() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}

$build/bench/mkworst "$font"
status=0
"$skrib" "$font" >"$report" || status=$?
[ "$status" -eq 0 ] || { echo "skrib ended with status $status on the worst-case font" >&2; exit 1; }
bytes=$(stat -c %s "$report")

skrib_ns=() cat_ns=()
for ((i = 0; i < runs; i++)); do
  skrib_ns+=("$(timed "$skrib" "$font")")
  cmp -s "$out" "$report" || { echo "skrib's report changed between runs" >&2; exit 1; }
  cat_ns+=("$(timed cat "$report")")
done
worst_skrib=$(printf '%s\n' "${skrib_ns[@]}" | median)
worst_cat=$(printf '%s\n' "${cat_ns[@]}" | median)
rm -f "$out"

echo "worst-case font: $(stat -c %s "$font") bytes, report $bytes bytes, median of $runs runs"
echo "  skrib FONT > FILE      $(seconds "$worst_skrib") s"
echo "  cat REPORT > FILE      $(seconds "$worst_cat") s"
echo "  ratio                  $(ratio "$worst_skrib" "$worst_cat")"
echo "  skrib peak RSS         $(peak_kb "$skrib" "$font") KB"

# Files outside the limits whose 256 definitions all run to the end: memory must follow the
# file's length, not the length times the codes.
for size in 262144 2097152; do
  $build/bench/mkworst --hostile "$size" "$BENCH_DIR/hostile.skf"
  echo "long hostile file of $((size / 1024)) KB, 256 codes, no end word"
  echo "  skrib peak RSS         $(peak_kb "$skrib" "$BENCH_DIR/hostile.skf") KB"
done
rm -f "$BENCH_DIR/hostile.skf"

# The sample font: start-up is most of the run, so each figure is a loop of many runs.
sample=samples/sans.skf
small_loop() {
  local t0 t1
  t0=$(now)
  for ((k = 0; k < small_runs; k++)); do "$@" >"$out"; done
  t1=$(now)
  echo $((t1 - t0))
}
skrib_loops=() cat_loops=()
for ((i = 0; i < loops; i++)); do
  skrib_loops+=("$(small_loop "$skrib" "$sample")")
  cat_loops+=("$(small_loop cat "$sample")")
done
small_skrib=$(printf '%s\n' "${skrib_loops[@]}" | median)
small_cat=$(printf '%s\n' "${cat_loops[@]}" | median)
per_run() { awk -v ns="$1" -v n="$small_runs" 'BEGIN { printf "%.3f", ns / n / 1e6 }'; }

echo "sample font: $(stat -c %s "$sample") bytes, median of $loops loops of $small_runs runs"
echo "  skrib FONT > FILE      $(per_run "$small_skrib") ms a run"
echo "  cat FONT > FILE        $(per_run "$small_cat") ms a run"
echo "  ratio                  $(ratio "$small_skrib" "$small_cat")"
echo "  skrib peak RSS         $(peak_kb "$skrib" "$sample") KB"

echo
$build/bench/micro_bench --benchmark_min_time=0.2
