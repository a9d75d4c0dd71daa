#!/usr/bin/env bash
# Tries a packed launcher under Wine in a prefix and display of its own, with
# the stand-in Java runtime of a chosen version or none, and prints its log
# and the screenshots of its windows:
#
#     scripts/try.sh App.exe [--java VERSION | --no-java] [--standin KEY=VALUE]... [--win32] [-- ARGS]
#
# Installs what it needs as the other scripts do (see scripts/try.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QUILL_BUILD=${QUILL_BUILD:-$root/build}
# The stand-in runtime and the UI driver are test fixtures of the build
# (which installs the packages first).
"$root/scripts/build.sh" >/dev/null
exec /usr/bin/python3 "$root/scripts/try.py" "$@"
