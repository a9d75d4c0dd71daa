#!/usr/bin/env bash
# Fuzzes the parsers that read what others hand the program, with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, for the given number of
# seconds each (default 60): scripts/fuzz.sh SECONDS [TARGET...]
# Targets: header (the reply header scanner and whole-header parser),
# server_url (parseServerUrl and redirect resolution), pack_settings (the
# packer's settings file reader), pack_template and pack_icon (the packer's
# template and icon readers); all of them when none is named. The ZIP reader
# has its own script, scripts/fuzz-zip.sh.
# Builds in $QUILL_BUILD/native (default ./build), seeds each target from
# tests/native/fuzz/seeds/TARGET (pack_template from the templates the
# Windows build made, when it has run) and keeps each corpus in
# $QUILL_BUILD/fuzz/TARGET/corpus across runs. A finding is written to
# $QUILL_BUILD/fuzz/TARGET/ and makes the script fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILL_BUILD:-$root/build}
seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(header server_url pack_settings pack_template pack_icon)

if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "clang's libFuzzer is missing: apt-get install clang libclang-rt-14-dev" >&2
  exit 1
fi
cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Quiet unless the build fails (ninja reports its errors on standard output).
if ! built=$(ninja -C "$build/native" -j "${QUILL_JOBS:-4}" "${targets[@]/#/fuzz_}" 2>&1); then
  printf '%s\n' "$built" | tail -n 40
  echo "The fuzz targets did not build." >&2
  exit 1
fi

status=0
for target in "${targets[@]}"; do
  work="$build/fuzz/$target"
  seeds="$work/seeds"
  mkdir -p "$work/corpus" "$seeds"
  cp "$root/tests/native/fuzz/seeds/$target/"* "$seeds/" 2>/dev/null || true
  limit=4096
  if [[ $target == pack_template ]]; then
    # Real templates are half a megabyte: the small bench programs come first
    # so that most inputs stay small; the template is there for its resources.
    for exe in "$build/win/bench/empty_program.exe" "$build/win/bench/minimal.exe" "$build/win/quill-template.exe"; do
      [[ -f $exe ]] && cp "$exe" "$seeds/"
    done
    limit=600000
  elif [[ $target == pack_icon ]]; then
    limit=32768
  fi
  echo "Fuzzing $target for $seconds s (corpus $work/corpus)"
  code=0
  ( cd "$work" && "$build/native/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$limit" -timeout=10 \
      -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$work/" \
      "$work/corpus" "$seeds" ) > "$work/last-run.log" 2>&1 || code=$?
  grep -E '^(#[0-9]+ +(INITED|DONE)|stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)|==[0-9]+==|SUMMARY)' \
    "$work/last-run.log" | sed "s/^/  $target: /" || true
  if [[ $code -ne 0 ]]; then
    echo "The $target fuzzer stopped with status $code; see $work/last-run.log" >&2
    status=1
  fi
done
exit "$status"
