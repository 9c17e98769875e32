#!/usr/bin/env bash
# Fails when a command-line tool loads Qt Gui or Qt Widgets: the tools use the
# engine, the query and the builder without a window, so they run where no
# display or GUI library is installed. Reads what the dynamic loader resolves
# for each tool given (ldd), the libraries the tool names and theirs.
set -euo pipefail
status=0
for tool in "$@"; do
  if ! loaded=$(ldd "$tool"); then
    echo "$tool: ldd could not read it"
    status=1
    continue
  fi
  if ! grep -q 'libQt6Core\.so' <<<"$loaded"; then
    echo "$tool: does not load Qt Core, so this is not the tool it should be"
    status=1
  fi
  if grep -E 'libQt6(Gui|Widgets)\.so' <<<"$loaded"; then
    echo "$tool: loads Qt Gui or Qt Widgets"
    status=1
  fi
done
exit $status
