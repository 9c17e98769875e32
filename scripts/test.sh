#!/usr/bin/env bash
# Sets the project up, checks the format and the layers, and runs the whole
# test suite: once on the normal build, whose Debian package is then
# installed, used and removed in a clean root, then built by clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, where the fuzz targets also
# run for a short time. Any failure or sanitizer report fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/setup.sh
bash scripts/check-format.sh
bash scripts/check-layers.sh
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 600)
bash scripts/test-package.sh

CC=clang CXX=clang++ BUILD_DIR=build-sanitize bash scripts/setup.sh \
  -DBRINDOR_SANITIZE=ON -DBRINDOR_FUZZ=ON -DBRINDOR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd build-sanitize && ctest --output-on-failure --parallel "$jobs" --timeout 900)
