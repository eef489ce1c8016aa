#!/bin/sh
# Installs the Debian packages that a step needs, only those that are missing:
#   scripts/install-deps.sh build   the compiler and the build tools
#   scripts/install-deps.sh test    those, and what the tests, the fuzzers and
#                                   CI use (tmux, bwbasic, make, man, clang,
#                                   clang-tidy, clang-format, lintian,
#                                   hardening-check)
# apt-get runs, through sudo when not root, only when a package is missing.
set -eu

build_packages="g++ cmake ninja-build"
test_packages="$build_packages libgtest-dev libgmock-dev libbenchmark-dev tmux bwbasic make man-db
  git clang libclang-rt-14-dev clang-tidy clang-format dpkg-dev lintian devscripts"

case "${1:-}" in
  build) wanted=$build_packages ;;
  test) wanted=$test_packages ;;
  *)
    echo "usage: $0 build|test" >&2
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
