#!/usr/bin/env bash
# Makes the README's pictures in docs/ again: builds the project, then runs
# the screenshot tour on a virtual display (Xvfb) with a fresh configuration,
# so the only alias is the built-in DEMO, and a working folder of its own for
# the designer's tables. Needs xvfb and xauth (scripts/debian-packages.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build_dir=$(realpath "${BUILD_DIR:-build}")
bash scripts/setup.sh
mkdir -p docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build_dir/dist/screenshots/brindor-screenshot-tour" "$repo/docs"
