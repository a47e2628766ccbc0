#!/usr/bin/env bash
# Every option that a subcommand's --help lists is named in the man page, and every subcommand
# has an entry there.
#   docs_options.sh MAN_PAGE STROKEFONT
set -euo pipefail
man_page=$1
strokefont=$2

fail=0
subcommands=$("$strokefont" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
[[ -n $subcommands ]] || { echo "FAIL: no subcommands in strokefont --help"; exit 1; }
for sub in $subcommands; do
  # The man page writes a dash as \-.
  grep -qF -- ".BI \"${sub//-/\\-} " "$man_page" || { echo "FAIL: $sub has no entry"; fail=1; }
  for option in $("$strokefont" "$sub" --help | sed -n '/^Options:/,/^$/p' |
    grep -oE '^  (-[a-z],)?--[a-z-]+' | sed 's/.*,//; s/ //g'); do
    grep -qF -- "${option//-/\\-}" "$man_page" || { echo "FAIL: $sub $option is not in the man page"; fail=1; }
  done
done
exit $fail
