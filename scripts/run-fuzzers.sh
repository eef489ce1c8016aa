#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded
# time: first over its kept regression inputs, then from its seed corpus,
# with the target's dictionary (fuzz/<target>.dict) where it has one.
#   scripts/run-fuzzers.sh [seconds per target] [build dir]
# Exits non-zero when a target finds a crash or breaks an invariant; the
# input that did it is left in fuzz-corpus-work/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build="${2:-build-fuzz}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DBUILD_TESTING=OFF -DZEMBRAX_FUZZ=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${CMAKE_COMPILE_WARNING_AS_ERROR:-OFF}" >/dev/null
targets=$(sed -n 's/^zembrax_fuzz_target(\([a-z0-9_]*\) .*/\1/p' fuzz/CMakeLists.txt)
# shellcheck disable=SC2086
cmake --build "$build" --target $targets

for target in $targets; do
  work="fuzz-corpus-work/$target"
  mkdir -p "$work"
  regressions=(fuzz/regressions/"$target"/*)
  if [ -e "${regressions[0]}" ]; then
    echo "== $target: regression inputs"
    "$build/fuzz/$target" "${regressions[@]}"
  fi
  seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
  dictionary=()
  [ -f "fuzz/$target.dict" ] && dictionary=(-dict="fuzz/$target.dict")
  echo "== $target: ${seconds}s"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/" -print_final_stats=1 "${dictionary[@]}" "$work" "${seeds[@]}"
done
