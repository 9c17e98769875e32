#!/usr/bin/env bash
# Fails when a folder of src/ includes, or links a library of, a folder of a
# higher layer. The layers, from the bottom up, are the folders in the order
# src/CMakeLists.txt adds them in; a folder may use its own files and those
# of the folders before it, never those after it.
#
# `known` lists places allowed to run up the layers; there are none. A new
# place fails, and so does a listed one that no longer runs up.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t layers < <(sed -n 's/^[[:space:]]*add_subdirectory(\([A-Za-z0-9_-]*\))[[:space:]]*$/\1/p' src/CMakeLists.txt)

known=(
)

status=0
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
for folder in src/*/; do
  folder=$(basename "$folder")
  if [[ -z "${rank[$folder]+set}" ]]; then
    echo "src/$folder is in no layer: src/CMakeLists.txt adds it nowhere"
    status=1
  fi
done

# The folder of src/ a path lies in.
folder_of() {
  local rest=${1#src/}
  echo "${rest%%/*}"
}

found=()

# Includes of the form "folder/...", where folder is a layer.
while IFS= read -r -d '' file; do
  own=$(folder_of "$file")
  [[ -n "${rank[$own]+set}" ]] || continue
  while IFS= read -r included; do
    target=${included%%/*}
    [[ "$included" == */* && -n "${rank[$target]+set}" ]] || continue
    if ((rank[$target] > rank[$own])); then
      found+=("$file includes $included")
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

# Libraries: each add_library of src/ belongs to its folder's layer, and
# target_link_libraries may name only those of its own layer or below.
declare -A library_folder
while IFS= read -r -d '' list; do
  while IFS= read -r library; do
    library_folder[$library]=$(folder_of "$list")
  done < <(sed -n 's/^[[:space:]]*add_library(\([A-Za-z0-9_]*\).*/\1/p' "$list")
done < <(find src -name CMakeLists.txt -print0 | sort -z)

while IFS= read -r -d '' list; do
  own=$(folder_of "$list")
  [[ -n "${rank[$own]+set}" ]] || continue
  # target_link_libraries(NAME PUBLIC|PRIVATE a b ...), over one line or more.
  while read -r name libraries; do
    for library in $libraries; do
      target=${library_folder[$library]:-}
      [[ -n "$target" ]] || continue
      if ((rank[$target] > rank[$own])); then
        found+=("$list: $name links $library of $target")
      fi
    done
  done < <(tr '\n' ' ' <"$list" | grep -oE 'target_link_libraries\([^)]*\)' |
    sed -E 's/^target_link_libraries\([[:space:]]*([A-Za-z0-9_-]+)[[:space:]]+(.*)\)$/\1 \2/')
done < <(find src -name CMakeLists.txt -print0 | sort -z)

for place in "${found[@]}"; do
  listed=0
  for entry in "${known[@]}"; do [[ "$entry" == "$place" ]] && listed=1; done
  if ((!listed)); then
    echo "runs up the layers: $place"
    status=1
  fi
done
for entry in "${known[@]}"; do
  still=0
  for place in "${found[@]}"; do [[ "$entry" == "$place" ]] && still=1; done
  if ((!still)); then
    echo "no longer runs up the layers, take it off the list in scripts/check-layers.sh: $entry"
    status=1
  fi
done
if ((status)); then
  echo "layers, from the bottom up: ${layers[*]}"
fi
exit $status
