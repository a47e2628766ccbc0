#!/usr/bin/env bash
# A 100 KB text on a circle against the same text straight: 208 lines of some 480 characters
# in futural at 5 mm, to G-code with the travel ordered, the lines on concentric circles from
# a radius of 3 m. Whole processes side by side (farm-bench), the ratio circle / straight.
#
#   bash bench/circle.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target strokefont >/dev/null
sf=$PWD/build-bench/strokefont
dir=$(mktemp -d /tmp/skrib-circle.XXXXXX)
trap 'rm -rf "$dir"' EXIT
$sf import-hershey /usr/share/hershey-fonts/futural.jhf -o "$dir/futural.skf"
python3 - "$dir/text.txt" <<'PY'
import random, sys
random.seed(1)
words = ("the of and a to in is you that it he was for on are as with his they at be this have "
         "from or one had by word").split()
lines = []
while sum(len(l) + 1 for l in lines) < 100000:
    line = ""
    while len(line) < 480:
        line += random.choice(words) + " "
    lines.append(line.strip())
open(sys.argv[1], "w").write("\n".join(lines))
PY
plot=("$sf" plot "$dir/futural.skf" --text-file "$dir/text.txt" --height 5mm)
farm-bench -n 7 --timeout 300 --vs "${plot[*]} -o $dir/straight.gcode" -- \
  "${plot[@]}" --circle 3000mm -o "$dir/circle.gcode"
