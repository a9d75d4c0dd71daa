#!/usr/bin/env bash
# Fuzzes the ZIP reader for the given number of seconds (default 60) with
# libFuzzer and AddressSanitizer: scripts/fuzz-zip.sh SECONDS
# Builds the fuzz target in $QUILL_BUILD/native (default ./build), seeds the
# corpus with small archives made by real tools (Info-ZIP zip, Python's
# zipfile, 7z, bsdtar, jar: whichever are installed) and keeps the corpus in
# $QUILL_BUILD/fuzz/corpus across runs. A finding is written to
# $QUILL_BUILD/fuzz/ and makes the script fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILL_BUILD:-$root/build}
seconds=${1:-60}
fuzz="$build/fuzz"

if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "clang's libFuzzer is missing: apt-get install clang libclang-rt-14-dev" >&2
  exit 1
fi
cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Quiet unless the build fails (ninja reports its errors on standard output).
if ! built=$(ninja -C "$build/native" -j "${QUILL_JOBS:-4}" fuzz_zip 2>&1); then
  printf '%s\n' "$built" | tail -n 40
  echo "The ZIP reader's fuzz target did not build." >&2
  exit 1
fi

seeds="$fuzz/seeds"
if [[ ! -d "$seeds" ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/jre/bin" "$seeds"
  printf 'JAVA_VERSION="17.0.9"\n' > "$work/jre/release"
  printf 'MZ stand-in\n%.0s' {1..20} > "$work/jre/bin/java.exe"
  : > "$work/jre/bin/empty"
  ( cd "$work"
    if command -v zip >/dev/null; then
      zip -qr "$seeds/zip-r.zip" jre
      zip -qrD "$seeds/zip-D.zip" jre
      zip -qr0 "$seeds/zip-stored.zip" jre
      zip -qr -fz "$seeds/zip-zip64.zip" jre
      zip -q - jre/release > "$seeds/zip-stream.zip"   # data descriptor
    fi
    command -v 7z >/dev/null && 7z a -tzip -bd "$seeds/7z.zip" jre >/dev/null
    command -v bsdtar >/dev/null && bsdtar --format zip -cf "$seeds/bsdtar.zip" jre
    command -v jar >/dev/null && jar --create --no-manifest --file "$seeds/jar.zip" jre
    /usr/bin/python3 - "$seeds" <<'PY'
import sys, zipfile
seeds = sys.argv[1]
with zipfile.ZipFile(seeds + "/python.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.write("jre"); z.write("jre/bin"); z.write("jre/bin/java.exe"); z.write("jre/release")
with zipfile.ZipFile(seeds + "/python-zip64.zip", "w", zipfile.ZIP_STORED) as z:
    with z.open("jre/release", "w", force_zip64=True) as f:
        f.write(b"JAVA_VERSION=17\n")
with zipfile.ZipFile(seeds + "/empty.zip", "w") as z:
    pass
PY
  )
fi

mkdir -p "$fuzz/corpus"
cd "$fuzz"
echo "Fuzzing the ZIP reader for $seconds s (corpus $fuzz/corpus)"
status=0
"$build/native/fuzz/fuzz_zip" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/tests/native/zip/zip.dict" -print_final_stats=1 -artifact_prefix="$fuzz/" \
  "$fuzz/corpus" "$seeds" > "$fuzz/last-run.log" 2>&1 || status=$?
grep -E '^(#[0-9]+ +(INITED|DONE)|stat::|==[0-9]+==|SUMMARY|Done)' "$fuzz/last-run.log" || true
[[ $status -eq 0 ]] || echo "The fuzzer stopped with status $status; see $fuzz/last-run.log" >&2
exit "$status"
