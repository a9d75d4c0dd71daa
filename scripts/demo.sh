#!/usr/bin/env bash
# The demo: builds the example Java application, wraps it into a launcher with
# the example settings, and runs that launcher under Wine in a private prefix
# and display, as a user on a Windows machine would meet it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QUILL_BUILD=${QUILL_BUILD:-$root/build}
"$root/scripts/build.sh"  # installs the packages it needs first
exec /usr/bin/python3 "$root/scripts/demo.py" "$@"
