#!/usr/bin/env bash
# Runs the start-up benchmark and fails when its figure has grown: the
# median of its repetitions must stay under a bound far above what a probe
# that returns with the cursor report takes (well under a millisecond) and
# far below the half second it takes when it waits out its timeout.
#   scripts/check-startup-bench.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
bound_ms=50

report="$("$build/bench/zembrax_startup_bench" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null)"
# The columns: name, iterations, real_time, cpu_time, time_unit, ...,
# error_occurred, error_message; the wall time is the figure.
median="$(awk -F, '$1 ~ /_median"$/ && $5 == "ms" && $9 == "" { print $3 }' <<<"$report")"
if [ -z "$median" ]; then
  echo "the start-up benchmark gave no median in milliseconds:"
  echo "$report"
  exit 1
fi
if ! awk -v median="$median" -v bound="$bound_ms" 'BEGIN { exit !(median < bound) }'; then
  echo "start-up probe: median ${median} ms, over the bound of ${bound_ms} ms"
  exit 1
fi
echo "start-up probe: median ${median} ms (bound ${bound_ms} ms)"
