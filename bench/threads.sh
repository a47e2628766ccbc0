#!/usr/bin/env bash
# Where the listing's worker threads shorten skrib's wall time: the report made with two workers
# started at once (A) against every line made in turn (B), both whole processes in turn under
# farm-bench, on Hershey fonts and on fonts whose 256 codes share one definition, from a report
# of 300 KB to the 409 MB of the costliest font; each written to a file and into a pipe. Then
# skrib as it chooses against cat of the same report.
#
#   bash bench/threads.sh            # 21 runs of each pair, the median ratio reported
#   RUNS=41 bash bench/threads.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-21}

bash scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target skrib strokefont mkworst listing_workers >/dev/null
build=$PWD/build-bench
lw=$build/bench/listing_workers
dir=$(mktemp -d /tmp/skrib-threads.XXXXXX)
trap 'rm -rf "$dir"' EXIT

fonts=()
for name in futural timesrb japanese; do
  $build/strokefont import-hershey "/usr/share/hershey-fonts/$name.jhf" -o "$dir/$name.skf"
  fonts+=("$dir/$name.skf")
done
# 256 codes into one definition of (length - 1048) / 2 words.
for length in 1800 2600 4200 7400 13800 26600 65534; do
  $build/bench/mkworst --length "$length" "$dir/w$length.skf"
  fonts+=("$dir/w$length.skf")
done

# The median of A/B's wall time from farm-bench's report on standard input.
median_wall() { awk '$1 == "A/B" && $2 == "wall" { print $4 }'; }

printf '%-14s %12s %12s %14s %14s\n' font "report bytes" "stroke lines" "A/B to a file" "A/B to a pipe"
for font in "${fonts[@]}"; do
  bytes=$("$lw" 0 "$font" | wc -c)
  lines=$("$lw" 0 "$font" | grep -c ' : OpCode: ' || true)
  to_file=$(farm-bench -n "$runs" --timeout 600 \
    --vs "sh -c 'exec $lw 0 $font > $dir/b.txt'" -- sh -c "exec $lw 2 $font > $dir/a.txt" 2>&1 |
    median_wall)
  to_pipe=$(farm-bench -n "$runs" --timeout 600 --vs "$lw 0 $font" -- "$lw" 2 "$font" 2>&1 |
    median_wall)
  printf '%-14s %12s %12s %14s %14s\n' "$(basename "$font" .skf)" "$bytes" "$lines" "$to_file" "$to_pipe"
  rm -f "$dir/a.txt" "$dir/b.txt"
done

echo
echo "skrib against cat of its report (into farm-bench's pipe, whole processes):"
for font in "$dir/japanese.skf" "$dir/w4200.skf"; do
  "$build/skrib" "$font" >"$dir/report.txt"
  printf '%-14s ' "$(basename "$font" .skf)"
  farm-bench -n "$runs" --timeout 600 --vs "cat $dir/report.txt" -- "$build/skrib" "$font" 2>&1 |
    median_wall
done
