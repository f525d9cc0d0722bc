#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each, from its seed corpus, with its dictionary. New inputs
# go to BUILD/fuzz-corpus/<target> (the seeds in fuzz/corpus stay as committed); a crash leaves
# its input in BUILD/fuzz-crashes and fails the run.
set -euo pipefail
build=${1:?build folder}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
status=0
printf '%-24s %10s %12s %8s\n' target execs execs/s corpus
for exe in "$build"/fuzz_*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  name=$(basename "$exe")
  work="$build/fuzz-corpus/$name"
  crashes="$build/fuzz-crashes/$name"
  mkdir -p "$work" "$crashes"
  dict=()
  [ -f "$here/$name.dict" ] && dict=(-dict="$here/$name.dict")
  log="$build/fuzz-$name.log"
  if ! ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "${dict[@]}" "$work" "$here/corpus/$name" >"$log" 2>&1; then
    echo "$name: FAILED (see $log and $crashes)"
    tail -40 "$log"
    status=1
    continue
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  corpus=$(find "$work" -type f | wc -l)
  printf '%-24s %10s %12s %8s\n' "$name" "$execs" "$rate" "$corpus"
done
exit $status
