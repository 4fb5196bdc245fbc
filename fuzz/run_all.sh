#!/bin/sh
# Runs fuzz targets side by side for a given time, each from its seed corpus
# in a working folder of its own, and prints one line per target: the runs,
# runs per second, the coverage it reached (libFuzzer's cov: and ft:) and
# whether it found a fault (the input is then in its folder as crash-...).
#   fuzz/run_all.sh BUILD_DIR SECONDS TARGET...
# New inputs go to BUILD_DIR/fuzz-out/<name>, logs and findings to
# BUILD_DIR/fuzz-run/<name>. Exit status 1 when any target found a fault.
set -u
build=$(cd "$1" && pwd)
seconds=$2
shift 2
src=$(cd "$(dirname "$0")" && pwd)
pids=""
for name in "$@"; do
  if [ ! -x "$build/fuzz_$name" ]; then
    echo "fuzz_$name is not built in $build" >&2
    exit 2
  fi
  mkdir -p "$build/fuzz-out/$name" "$build/fuzz-run/$name"
  rm -f "$build/fuzz-run/$name"/crash-* "$build/fuzz-run/$name"/timeout-* \
        "$build/fuzz-run/$name"/leak-* "$build/fuzz-run/$name"/oom-*
  (cd "$build/fuzz-run/$name" &&
   "$build/fuzz_$name" "$build/fuzz-out/$name" "$src/corpus/$name" \
     -max_total_time="$seconds" -timeout=60 -print_final_stats=1 > log.txt 2>&1) &
  pids="$pids $!"
done
for p in $pids; do wait "$p"; done
found=0
printf '%-9s %10s %8s %7s %7s  %s\n' target runs "runs/s" cov ft result
for name in "$@"; do
  log="$build/fuzz-run/$name/log.txt"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep -o 'cov: [0-9]* ft: [0-9]*' | tail -1)
  cov=$(echo "$last" | awk '{print $2}')
  ft=$(echo "$last" | awk '{print $4}')
  result=ok
  if ls "$build/fuzz-run/$name" | grep -qE '^(crash|timeout|leak|oom)-'; then
    result="FAULT: see $build/fuzz-run/$name"
    found=1
  fi
  printf '%-9s %10s %8s %7s %7s  %s\n' "$name" "${runs:--}" "${speed:--}" "${cov:--}" "${ft:--}" \
    "$result"
done
exit $found
