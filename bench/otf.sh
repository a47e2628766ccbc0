#!/usr/bin/env bash
# Outline fonts: strokefont export-otf against a font editor's script doing the same work
# (FontForge's Python module from Debian: open the stroked glyphs as an SVG font, expand each
# stroke with a round pen of the same width, round caps and joins, remove the overlaps, correct
# the directions, generate TrueType), both as whole processes, on the 96-glyph Hershey font
# futural at weight 1.
#
#   bash bench/otf.sh          # 21 runs of each, the median reported
#   RUNS=51 FONT=timesr bash bench/otf.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-21}
font=${FONT:-futural}

bash scripts/deps.sh
# The comparison only: the project itself never needs the font editor.
if ! dpkg-query -W -f='${Status}' python3-fontforge 2>/dev/null | grep -q 'install ok installed'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    python3-fontforge >&2
fi
cmake --preset bench >/dev/null
cmake --build --preset bench --target strokefont mkworst >/dev/null
sf=$PWD/build-bench/strokefont
dir=$(mktemp -d /tmp/skrib-otf.XXXXXX)
trap 'rm -rf "$dir"' EXIT

$sf import-hershey "/usr/share/hershey-fonts/$font.jhf" -o "$dir/$font.skf"
# The same font units a grid unit for both: export-svg's whole-number scale S, and units-per-em
# S x (cap - dec) for export-otf; the pen is S font units wide.
$sf export-svg "$dir/$font.skf" -o "$dir/$font.svg" 2>/dev/null
$sf export "$dir/$font.skf" -o "$dir/$font.json"
read -r em pen < <(/usr/bin/python3 - "$dir/$font.svg" "$dir/$font.json" <<'PY'
import json, re, sys
em = int(re.search(r'units-per-em="(\d+)"', open(sys.argv[1]).read()).group(1))
h = json.load(open(sys.argv[2]))["header"]
height = h["cap"] - h["dec"]
print(em, em // height)
PY
)
cat >"$dir/ff.py" <<'PY'
import sys
import fontforge
src, out, width = sys.argv[1], sys.argv[2], float(sys.argv[3])
font = fontforge.open(src)
for g in font.glyphs():
    if g.foreground.isEmpty():
        continue
    g.stroke("circular", width, "round", "round")
    g.removeOverlap()
    g.correctDirection()
font.generate(out)
PY

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms() { awk -v ns="$1" 'BEGIN { printf "%.1f", ns / 1e6 }'; }
timed() {
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(now)
    eval "$1" >/dev/null 2>&1
    t1=$(now)
    echo $((t1 - t0))
  done | median
}

echo "$font, weight 1 (a pen of $pen font units), $runs runs each, medians:"
a=$(timed "$sf export-otf $dir/$font.skf -o $dir/a.ttf --units-per-em $em")
b=$(timed "/usr/bin/python3 $dir/ff.py $dir/$font.svg $dir/b.ttf $pen")
c=$(timed "$sf export-otf $dir/$font.skf -o $dir/a.woff2 --units-per-em $em")
d=$(timed "$sf export-otf $dir/$font.skf -o $dir/s.ttf --units-per-em $em --single-line")
printf '%-44s %10s ms\n' "strokefont export-otf, TrueType" "$(ms "$a")"
printf '%-44s %10s ms\n' "strokefont export-otf, WOFF2" "$(ms "$c")"
printf '%-44s %10s ms\n' "strokefont export-otf --single-line, TrueType" "$(ms "$d")"
printf '%-44s %10s ms\n' "FontForge script: stroke, remove overlap, TTF" "$(ms "$b")"
printf '%-44s %10s\n' "ratio (single-line / outline, TrueType)" \
  "$(awk -v a="$a" -v d="$d" 'BEGIN { printf "%.2f", d / a }')"
printf '%-44s %10s\n' "ratio (FontForge / strokefont, TrueType)" \
  "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.1f", b / a }')"
ls -l "$dir/a.ttf" "$dir/a.woff2" "$dir/b.ttf" | awk '{ print $5, $9 }' | sed "s|$dir/||"

# Growth with the lines of a definition: random lines over the whole grid, all codes at one
# offset (one definition, outlined once) or at 256 staggered ones (256 definitions of nearly all
# the lines), at weight 1 and 64; up to 32,000 lines the font stays within the format's limits.
echo "lines per definition: wall time and memory of export-otf (one / 256 staggered)"
for n in 250 500 1000 2000 4000 8000 16000 32000; do
  row=$(printf '%6s lines' "$n")
  for mode in shared staggered; do
    $PWD/build-bench/bench/mkworst --$mode "$n" "$dir/$mode.skf"
    for w in 1 64; do
      t=$( { /usr/bin/time -f '%e s %M KB' $sf export-otf "$dir/$mode.skf" -o "$dir/g.ttf" \
        --weight $w 2>&1 >/dev/null; } | tail -1)
      ots-sanitize "$dir/g.ttf" >/dev/null || t="$t (ots refuses)"
      row="$row | $mode w$w $t"
    done
  done
  echo "$row"
done

# The same 32,000 lines at larger ems: a grid cell is never finer than a thousandth of the em, so
# the rows a line crosses, and the work, stay as at 1,000 units.
echo "32,000 lines per definition at larger ems: wall time and memory of export-otf"
for mode in shared staggered; do
  $PWD/build-bench/bench/mkworst --$mode 32000 "$dir/$mode.skf"
  for em in 2048 16384; do
    row=$(printf '%-9s %5s units' "$mode" "$em")
    for w in 0.35 1 64; do
      t=$( { /usr/bin/time -f '%e s %M KB' $sf export-otf "$dir/$mode.skf" -o "$dir/g.ttf" \
        --weight $w --units-per-em $em 2>&1 >/dev/null; } | tail -1)
      ots-sanitize "$dir/g.ttf" >/dev/null || t="$t (ots refuses)"
      row="$row | w$w $t"
    done
    echo "$row"
  done
done

# Separate dots at 256 staggered places: exact unions of thousands of pieces that never meet,
# whose outlines have too many points, as have the finest grids'; the font's share of exact work
# and the coarser grids kept along the sequence bound them.
echo "separate dots at 256 staggered places: wall time and memory of export-otf"
for n in 4000 8000 16000; do
  $PWD/build-bench/bench/mkworst --dots "$n" "$dir/dots.skf"
  for em in 1000 16384; do
    row=$(printf '%6s dots %5s units' "$n" "$em")
    for w in 0.35 1 64; do
      # A pen so thin that no grid a glyph can hold follows the dots is refused, in its time.
      t=$( { /usr/bin/time -f '%e s %M KB' $sf export-otf "$dir/dots.skf" -o "$dir/g.ttf" \
        --weight $w --units-per-em $em 2>&1 >/dev/null || true; } | tail -1)
      [ -s "$dir/g.ttf" ] || t="$t (refused)"
      rm -f "$dir/g.ttf"
      row="$row | w$w $t"
    done
    echo "$row"
  done
done

# The costliest font the format allows: its glyphs are outlined on several threads.
$PWD/build-bench/bench/mkworst "$dir/worst.skf"
w=$( { /usr/bin/time -f '%e s, %M KB' $sf export-otf "$dir/worst.skf" -o "$dir/w.ttf" 2>&1 >/dev/null; } | tail -1)
printf '%-44s %13s\n' "costliest font the format allows" "$w"
