#!/usr/bin/env bash
# Installs what is missing, checks the layout of the code, builds the Debian package and the
# tests (warnings stop that build), and runs every test headless. Exit code: the first check
# that fails, else the tests' verdict.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/deps.sh"
ensure_packages "${RUNTIME_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

# Every C++ file as .clang-format lays it out; a file that differs is named and stops the run.
bash "$root/scripts/check-format.sh"

# The Debian package, from a Release build of the two programs alone (the build that
# scripts/run.sh makes); the test TestPackage checks the file it names.
package_build="$root/build"
cmake -S "$root" -B "$package_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTARVELION_BUILD_TESTS=OFF -DTARVELION_BUILD_BENCH=OFF
rm -f "$package_build"/tarvelion_*.deb
cmake --build "$package_build" --target package
packages=("$package_build"/tarvelion_*.deb)
export TARVELION_PACKAGE="${packages[0]}"

build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELION_WERROR=ON
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j2 "$@"
