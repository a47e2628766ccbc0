#!/usr/bin/env bash
# Runs a browser test of the editor: installs playwright-core (npm ci, from the committed
# lock file) when it is missing, then runs the test with Node.js.
#   run.sh TEST.mjs ARGS...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v node >/dev/null || { echo "run.sh: node is not installed (scripts/deps.sh)" >&2; exit 1; }
if [ ! -d "$here/node_modules/playwright-core" ]; then
  command -v npm >/dev/null || { echo "run.sh: npm is not installed" >&2; exit 1; }
  # One install at a time when several tests start at once.
  exec 9>"$here/.npm-ci.lock"
  flock 9
  [ -d "$here/node_modules/playwright-core" ] || (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
  flock -u 9
fi
cd "$here"
exec node "$@"
