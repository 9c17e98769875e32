#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what .clang-format makes of it.
# It lists the files itself, so it works in a folder unpacked from a source
# archive as well as in a git checkout; build folders (those holding a
# CMakeCache.txt) are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
roots=()
for folder in */; do
  [[ -f "$folder/CMakeCache.txt" ]] || roots+=("${folder%/}")
done
find "${roots[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 clang-format --dry-run --Werror
