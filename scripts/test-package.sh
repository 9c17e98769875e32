#!/usr/bin/env bash
# Makes the Debian package from the build folder and tries it as a new
# machine would: mmdebstrap makes a clean Debian 12 root (the base system,
# apt, and Xvfb for a display), apt-get installs ./brindor_*.deb there with the
# dependencies the package declares, brindor-table and brindor-query run on
# the installed sample tables and the program is started under Xvfb until its
# main window is shown; then the package is purged and none of its files may
# be left. The root is a temporary folder, removed at the end. Runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${BUILD_DIR:-build}")

rm -f "$build_dir"/brindor_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
debs=("$build_dir"/brindor_*.deb)
echo "package: ${debs[0]##*/}"

# The root's packages come from where the machine's own come from.
mirrors=()
for sources in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
  if [[ -s "$sources" ]]; then mirrors=("$sources"); break; fi
done

root=$(mktemp -d /tmp/brindor-root.XXXXXX)
trap 'rm -rf "$root"' EXIT
mmdebstrap --quiet --variant=apt --include=xvfb,xauth,x11-utils \
  --aptopt='Acquire::Check-Valid-Until "false"' \
  --customize-hook='copy-in "'"${debs[0]}"'" /tmp' \
  --customize-hook='copy-in scripts/package-smoke.sh /tmp' \
  --customize-hook='chroot "$1" bash /tmp/package-smoke.sh' \
  bookworm "$root" "${mirrors[@]}"
echo "the package installed, ran and was removed cleanly"
