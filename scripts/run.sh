#!/usr/bin/env bash
# Sets the project up, builds it and starts the program. With an empty alias
# configuration its only alias is the built-in DEMO.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found (DISPLAY is not set). Start the program on a desktop, or under a"
  echo "virtual display with:  xvfb-run -a build/src/app/brindor"
  exit 1
fi
exec build/src/app/brindor
