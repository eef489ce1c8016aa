#!/usr/bin/env bash
# Compares the conversion's CPU time with its floor (the same system calls
# made directly) and fails when the median ratio of interleaved pairs is over
# the bound. Each pair runs both benchmarks one after the other, the order
# turned from one pair to the next, so that a machine growing busier or
# calmer weighs on both alike.
#   scripts/check-convert-bench.sh [build dir] [pairs] [bound]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
pairs="${2:-21}"
bound="${3:-1.05}"
bench="$build/bench/zembrax_bench"
if [ ! -x "$bench" ]; then
  echo "no $bench: it is built with the tests when Google Benchmark is installed"
  exit 1
fi

# The CPU time in milliseconds of one run of the benchmark named $1. The
# columns: name, iterations, real_time, cpu_time, time_unit, ...
cpu_ms() {
  "$bench" --benchmark_filter="^$1\$" --benchmark_min_time=0.5 --benchmark_time_unit=ms \
    --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="\"$1\"" '$1 == name && $5 == "ms" { print $4 }'
}

ratios=()
for ((pair = 0; pair < pairs; ++pair)); do
  if ((pair % 2 == 0)); then
    convert="$(cpu_ms BM_Convert65280Bytes)"
    floor="$(cpu_ms BM_OneReadPerByteFloor)"
  else
    floor="$(cpu_ms BM_OneReadPerByteFloor)"
    convert="$(cpu_ms BM_Convert65280Bytes)"
  fi
  if [ -z "$convert" ] || [ -z "$floor" ]; then
    echo "the conversion benchmark gave no CPU time in milliseconds"
    exit 1
  fi
  ratios+=("$(awk -v c="$convert" -v f="$floor" 'BEGIN { printf "%.4f", c / f }')")
  echo "pair $((pair + 1)): conversion ${convert} ms, floor ${floor} ms, ratio ${ratios[-1]}"
done

median="$(printf '%s\n' "${ratios[@]}" | sort -n |
  awk '{ r[NR] = $1 } END { print (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }')"
if ! awk -v median="$median" -v bound="$bound" 'BEGIN { exit !(median <= bound) }'; then
  echo "conversion: median CPU ratio ${median} to its floor over ${pairs} pairs, over the bound of ${bound}"
  exit 1
fi
echo "conversion: median CPU ratio ${median} to its floor over ${pairs} pairs (bound ${bound})"
