#!/usr/bin/env bash
# Builds everything and runs the whole test suite: native unit tests, the
# Windows unit tests under Wine (ctest), and the end-to-end tests (pytest)
# that run the real launcher under Wine. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QUILL_BUILD=${QUILL_BUILD:-$root/build}

"$root/scripts/build.sh"  # installs the packages it needs first

# The download tests serve on port 80 of loopback addresses: the check says
# what stands in the way (no right to bind it, a web server on all addresses).
# They reach every server by address, so no name needs to resolve.
/usr/bin/python3 "$root/tests/e2e/port_check.py" || exit 1

# The end-to-end tests run in a few workers, each with its own prefixes and
# display; QUILL_TEST_WORKERS sets their number (for a machine shared with
# other work).
cores=$(nproc)
workers=${QUILL_TEST_WORKERS:-$(( cores >= 8 ? 6 : (cores >= 4 ? 3 : 2) ))}
# On a full disk Wine fails in ways that look like test failures: say so first.
/usr/bin/python3 "$root/tests/e2e/space_check.py" "$QUILL_BUILD" "$workers" || exit 1

# One display and one Wine prefix for the unit tests, with a Wine server kept
# alive for the whole run. The display comes first: Wine's background
# services (started with the prefix) pick their display driver once, and
# without a display the window tests that run right after would find none.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$display_file" ]] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '[:space:]' < "$display_file")"
export WINEPREFIX="$QUILL_BUILD/unit-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=en_US.UTF-8
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
  WINEPREFIX="$QUILL_BUILD/unit-prefix" wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
wineserver -p
# The first program in a prefix starts Wine's background services, which keep
# the standard handles they inherit for as long as the server lives: start
# them here, on /dev/null, rather than on ctest's output pipe.
wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true

status=0
ctest --test-dir "$QUILL_BUILD/native" --output-on-failure --timeout 600 || status=1
ctest --test-dir "$QUILL_BUILD/win" --output-on-failure --timeout 600 || status=1

# A short bounded run of each fuzz target (the longer runs are in
# docs/benchmarks.md): enough to show that each still builds and that its
# seeds and what it finds in a few seconds break nothing.
fuzz_seconds=${QUILL_FUZZ_SECONDS:-10}
"$root/scripts/fuzz-zip.sh" "$fuzz_seconds" || status=1
"$root/scripts/fuzz.sh" "$fuzz_seconds" || status=1

# The Maven plugin with its integration tests (real Maven on sample projects),
# from Maven Central into a local repository inside the build folder; then the
# same once more offline, which needs nothing but that repository.
maven_run() {
  mvn -B -ntp -s "$root/maven/settings.xml" -Dmaven.repo.local="$QUILL_BUILD/maven/repo" \
    -Dquill.build="$QUILL_BUILD" -f "$root/maven/quill-maven-plugin/pom.xml" "$@" clean install
}
started=$SECONDS
maven_run >"$QUILL_BUILD/maven-plugin.log" 2>&1 || { tail -n 80 "$QUILL_BUILD/maven-plugin.log"; status=1; }
grep -a -E 'Passed: [0-9]+, Failed' "$QUILL_BUILD/maven-plugin.log" | tail -n 1 || true
maven_run -o >"$QUILL_BUILD/maven-plugin-offline.log" 2>&1 ||
  { echo "The Maven plugin's offline build failed:"; tail -n 80 "$QUILL_BUILD/maven-plugin-offline.log"; status=1; }
echo "Maven plugin and its integration tests, online then offline: $((SECONDS - started)) s"

# End-to-end tests.
cd "$root/tests/e2e"
# A test that hangs fails on its own after ten minutes instead of holding the run.
/usr/bin/python3 -m pytest -q -n "$workers" -p no:cacheprovider --timeout 600 "$@" || status=1
exit $status
