#!/usr/bin/env bash
# Runs every benchmark (bench/<name>/run.py) after building; figures go to
# standard output. docs/benchmarks.md records them with their commands.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QUILL_BUILD=${QUILL_BUILD:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
for script in "$root"/bench/*/run.py; do
  echo "== $(basename "$(dirname "$script")")"
  /usr/bin/python3 "$script"
done
