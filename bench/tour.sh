#!/usr/bin/env bash
# How near the plot's ordering comes to the best pen-up tour: texts of four kinds (prose, a
# column of words, a column of numbers, one long line) at 2 and 10 KB in Hershey futural,
# scripts and gothiceng at 5 mm. For each, the ordering's travel against a reference search of
# bench/tour_bench.cpp's own (a minute an instance) and a 1-tree lower bound; then the ordering
# on 100 KB of prose against an independent nearest neighbour, over the runs as given and as
# written to the file.
#
#   bash bench/tour.sh                    # a minute an instance, instances on half the cores
#   SECONDS_EACH=10 bash bench/tour.sh    # a quicker, weaker reference
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target tour_bench >/dev/null
./build-bench/bench/tour_bench --seconds "${SECONDS_EACH:-60}" --sizes 2048,10240
./build-bench/bench/tour_bench --large 102400
