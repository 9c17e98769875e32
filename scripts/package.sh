#!/usr/bin/env bash
# Sets the project up, builds it and makes its Debian package,
# build/brindor_VERSION_ARCH.deb, for `apt-get install ./build/brindor_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
(cd "${BUILD_DIR:-build}" && cpack -G DEB)
