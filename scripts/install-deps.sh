#!/bin/sh
# Installs the Debian packages that a step needs, only those that are missing:
#   scripts/install-deps.sh build   what a plain build needs
#   scripts/install-deps.sh test    what the tests, the package build, the
#                                   fuzzers and CI use as well
#   scripts/install-deps.sh cross   what scripts/cross-test.sh needs besides:
#                                   Debian's cross compilers for i686, s390x
#                                   and aarch64, GoogleTest's source and
#                                   qemu-user
# The build dependencies are the ones debian/control names (apt-get
# build-dep ./ installs the same): `build` takes those that the tests alone
# do not need (<!nocheck>), without debhelper; `test` takes them all and
# the tools CI runs (clang, clang-tidy, clang-format, lintian, autopkgtest,
# hardening-check, Google Benchmark, python3 for the race campaign, Xvfb,
# kitty and Python's VTE bindings for the reflow tests ...).
# apt-get runs, through sudo when not root, only when a package is missing.
set -eu
cd "$(dirname "$0")/.."

# Build-Depends of debian/control, one a line, as written.
build_depends() {
  awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
       on && /^[ \t]/ { print; next }
       { on = 0 }' debian/control |
    tr ',' '\n' | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$'
}

# The package names alone: no version, no build profile.
names() {
  sed 's/ *(.*)//; s/ *<.*>//; s/^debhelper-compat$/debhelper/'
}

ci_packages="build-essential libbenchmark-dev man-db git clang libclang-rt-14-dev clang-tidy
  clang-format dpkg-dev lintian devscripts autopkgtest python3 xvfb kitty
  python3-gi gir1.2-vte-2.91"

cross_packages="g++-i686-linux-gnu g++-s390x-linux-gnu g++-aarch64-linux-gnu googletest
  qemu-user-static cmake ninja-build"

case "${1:-}" in
  build) wanted="$(build_depends | grep -v '<!nocheck>' | grep -v '^debhelper-compat' | names)" ;;
  test) wanted="$(build_depends | names) $ci_packages" ;;
  cross) wanted="$cross_packages" ;;
  *)
    echo "usage: $0 build|test|cross" >&2
    exit 2
    ;;
esac

missing=""
for package in $wanted; do
  case "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)" in
    ii*) ;;
    *) missing="$missing $package" ;;
  esac
done
if [ -z "$missing" ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null; then
  as_root="sudo"
else
  echo "$0: installing$missing needs root rights: run it as root or install sudo" >&2
  exit 1
fi
echo "$0: installing$missing"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
