#!/usr/bin/env bash
# Run inside a clean root by scripts/test-package.sh: installs the package
# beside it, uses what it installed, purges it and checks nothing is left.
set -euo pipefail
cd /tmp
export DEBIAN_FRONTEND=noninteractive HOME=/root
# Without the recommended packages: what the package depends on must be enough to run.
apt-get install -y -qq --no-install-recommends ./brindor_*.deb >/dev/null

fail() { echo "package check: $*" >&2; exit 1; }
for program in brindor brindor-table brindor-query; do
  [[ $(command -v "$program") == /usr/bin/$program ]] || fail "$program is not in /usr/bin"
  "$program" --version | grep -qx "$program [0-9.]*" || fail "$program --version"
  [[ -s /usr/share/man/man1/$program.1.gz ]] || fail "no manual page of $program"
done

# The menu entry, its description for software centres and the icon.
for file in applications/org.brindor.Brindor.desktop metainfo/org.brindor.Brindor.metainfo.xml \
  icons/hicolor/scalable/apps/org.brindor.Brindor.svg icons/hicolor/48x48/apps/org.brindor.Brindor.png; do
  [[ -s /usr/share/$file ]] || fail "no /usr/share/$file"
done

# The tools on the installed sample tables: a file read directly, and the
# DEMO alias filled from them on first use.
brindor-table --schema /usr/share/brindor/demo/CUSTOMER.DB | grep -q '^Company,' ||
  fail "brindor-table --schema does not list CUSTOMER's fields"
brindor-table /usr/share/brindor/demo/CUSTOMER.DB | head -1 | grep -q '^CustNo,Company,' ||
  fail "brindor-table does not print CUSTOMER's header row"
count=$(brindor-query --alias DEMO 'SELECT COUNT(*) AS n FROM CUSTOMER' | tr -d '\r' | tail -1)
((count > 0)) || fail "brindor-query finds no customer in the DEMO alias"
[[ -f "$HOME/.local/share/brindor/demo/DEMO.INI" ]] || fail "the DEMO alias was not filled with the link file"

# The program under Xvfb: its main window is mapped within a few seconds.
cat > /tmp/window-shown.sh <<'SH'
brindor & pid=$!
for _ in $(seq 50); do
  if xwininfo -root -tree | grep -q '"Brindor - Demo"'; then
    shown=yes; break
  fi
  sleep 0.2
done
kill "$pid"; wait "$pid" 2>/dev/null || true
[[ ${shown:-} == yes ]]
SH
xvfb-run -a bash /tmp/window-shown.sh || fail "the main window was not shown under Xvfb"

dpkg-query -L brindor > /tmp/brindor.files
apt-get purge -y -qq brindor >/dev/null
while read -r path; do
  [[ -d "$path" || ! -e "$path" ]] || fail "$path is left after the package was purged"
done < /tmp/brindor.files
[[ ! -e /usr/share/brindor ]] || fail "/usr/share/brindor is left after the package was purged"
if dpkg-query -W brindor >/dev/null 2>&1; then fail "dpkg still knows the package after it was purged"; fi
