#!/usr/bin/env bash
# Builds the program and its tests for another Debian architecture with
# Debian's cross compiler and runs the suite there, as a porter would:
#   scripts/cross-test.sh i686|s390x|aarch64 [CTEST ARGUMENTS ...]
# i686 runs directly on this amd64 kernel (a real 32-bit process); s390x
# (big-endian) and aarch64 (no poll system call) run under qemu-user. Then
# the cross-built program converts the example and a large input, which
# must give the same bytes as the default build's (build/zembrax, built
# first). Run as root on amd64 after `scripts/install-deps.sh cross`; it
# builds in build-ARCH/.
#
# Under qemu the tests that cannot hold there are left out by name, with
# their reasons, from tests/emulator-exclusions.txt. The tests start the
# built program themselves, also through a shell, tmux or strace: for that
# the kernel is told to run the architecture's programs with qemu
# (binfmt_misc, with the entry Debian's qemu-user-static ships), which is
# done here when it is not registered yet. Extra arguments go to ctest, for
# instance -R to run some tests only.
set -euo pipefail
cd "$(dirname "$0")/.."

arch="${1:-}"
case "$arch" in
  i686) emulated="" ;;
  s390x | aarch64) emulated="qemu-$arch" ;;
  *)
    echo "usage: $0 i686|s390x|aarch64 [ctest arguments ...]" >&2
    exit 2
    ;;
esac
shift
# All cores unless the caller's CMAKE_BUILD_PARALLEL_LEVEL or
# CTEST_PARALLEL_LEVEL say otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
toolchain="$PWD/cmake/toolchains/$arch-linux-gnu.cmake"
build="$PWD/build-$arch"
reference="$PWD/build/zembrax"
if [ ! -x "$reference" ]; then
  echo "$0: $reference is missing: the default build comes first (cmake --workflow --preset default)" >&2
  exit 1
fi

# GoogleTest for the architecture, from Debian's googletest source package,
# with the same file and time interface as the project (CMakeLists.txt).
gtest="$build/gtest"
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
    -DCMAKE_CXX_FLAGS="-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64" -DCMAKE_INSTALL_PREFIX="$gtest"
  cmake --build "$build/googletest"
  cmake --install "$build/googletest" >/dev/null
fi

cmake -S . -B "$build/zembrax" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DGTest_DIR="$gtest/lib/cmake/GTest" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${CMAKE_COMPILE_WARNING_AS_ERROR:-OFF}"
program="$build/zembrax/zembrax"

# binfmt_misc: mounted and the architecture's entry registered, unless they
# are already. The entry's F flag opens qemu now, so that it is found in
# every mount namespace the tests make too.
register_emulator() {
  local entries=/proc/sys/fs/binfmt_misc
  if [ ! -e "$entries/register" ]; then
    mount -t binfmt_misc binfmt_misc "$entries"
  fi
  if [ ! -e "$entries/$emulated" ]; then
    grep -v '^#' "/usr/lib/binfmt.d/$emulated.conf" >"$entries/register"
  fi
  if ! grep -qx enabled "$entries/$emulated"; then
    echo "$0: the kernel's entry $entries/$emulated is not enabled" >&2
    return 1
  fi
}
if [ -n "$emulated" ]; then
  register_emulator
fi

# The build's test listing runs the test programs (under the emulator that
# the toolchain file names), so the emulator is in place first.
cmake --build "$build/zembrax"
if ! "$program" --version >/dev/null; then
  echo "$0: this machine cannot run $program" >&2
  exit 1
fi

exclusions=()
if [ -n "$emulated" ]; then
  # One name a line, then its reason after a colon; # starts a comment.
  mapfile -t excluded < <(sed -e 's/#.*//' -e 's/:.*//' -e 's/[[:space:]]//g' -e '/^$/d' \
    tests/emulator-exclusions.txt)
  # A name that is no test (any more) would leave out nothing, unseen.
  known="$(ctest --test-dir "$build/zembrax" -N | sed -n 's/^ *Test *#[0-9]*: //p')"
  for name in "${excluded[@]}"; do
    if ! grep -qxF -- "$name" <<<"$known"; then
      echo "$0: tests/emulator-exclusions.txt names $name, which is no test" >&2
      exit 1
    fi
  done
  # Each matched whole, its dots and other signs as they are.
  pattern="$(printf '%s\n' "${excluded[@]}" | sed -e 's/[].*^$+?(){}|[\\]/\\&/g' | paste -sd '|')"
  exclusions=(-E "^($pattern)\$")
fi
ctest --test-dir "$build/zembrax" --output-on-failure --timeout 600 \
  "${exclusions[@]}" "$@"

# The conversions are the same bytes as on this machine: the example, and
# 3 MiB of every byte value (the front of the cross-built program).
compared="$(mktemp -d)"
trap 'rm -rf "$compared"' EXIT
for side in here "$arch"; do
  mkdir "$compared/$side"
  cp examples/HELLO.COM "$compared/$side/HELLO.COM"
  head -c 3145728 "$program" >"$compared/$side/BIG.COM"
done
(cd "$compared/here" && "$reference" hello >/dev/null && "$reference" big >/dev/null)
(cd "$compared/$arch" && "$program" hello >/dev/null && "$program" big >/dev/null)
cmp "$compared/$arch/HELLO.BAS" examples/HELLO.BAS.expected
cmp "$compared/$arch/BIG.BAS" "$compared/here/BIG.BAS"
echo "$arch: the conversions are the same bytes as the default build's"
