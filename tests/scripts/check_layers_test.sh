#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/check-layers on a scratch repository that has one include for each edge the
# project's code has: it passes there, and fails on an edge that no include uses any more,
# on an include its table does not allow, on a folder with no layer, and on the product
# including a test.
#   check_layers_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
repo="$scratch/repo"
mkdir -p "$repo/scripts"
cp "$source_dir/scripts/check-layers" "$repo/scripts/"
git -C "$repo" init -q
n=0
while read -r from _ to; do
  n=$((n + 1))
  mkdir -p "$repo/$from"
  printf '#include "%s/x.h"\n#include <vector>\n' "$to" >"$repo/$from/edge_$n.cpp"
done < <("$source_dir/scripts/check-layers" --edges)
[ "$n" -gt 0 ] || {
  echo "FAIL: check-layers --edges printed no edge"
  exit 1
}
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
check() {
  git -C "$repo" add -A
  (cd "$repo" && scripts/check-layers 2>&1)
}

out="$(check)" || fail "refused the edges the code has: $out"

# expect_refused WORDS: check-layers fails and says WORDS; then the tree is put back.
expect_refused() {
  local out
  if out="$(check)"; then
    fail "took a tree it should refuse ($1): $out"
  elif [[ "$out" != *"$1"* ]]; then
    fail "refused without saying '$1': $out"
  fi
  git -C "$repo" reset -q --hard
  git -C "$repo" clean -q -fd
}
git -C "$repo" add -A
git -C "$repo" -c user.name=t -c user.email=t@example.org commit -q -m "every edge"

edge_file="$(grep -l '"platform/' "$repo"/machine/*.cpp | head -n 1)"
rm "$edge_file"
expect_refused "machine/ is allowed platform/ but includes nothing of it"
echo '#include "records/png.h"' >>"$repo/display/edge_extra.cpp"
expect_refused "display/ may not include records/png.h"
echo '#include "host/web/x.h"' >"$repo/host/sdl/edge_extra.cpp"
expect_refused "host/sdl/ may not include host/web/x.h"
echo '#include "tests/support/temp_folder.h"' >"$repo/core/edge_extra.cpp"
expect_refused "core/ may not include tests/support/temp_folder.h"
mkdir -p "$repo/newfolder"
echo '#include "core/x.h"' >"$repo/newfolder/a.cpp"
expect_refused "the folder newfolder/ is not in the layers"
# An include of a folder that is not ours (a library's path) is no edge.
mkdir -p "$repo/platform"
echo '#include "nlohmann/json.hpp"' >"$repo/platform/outside.cpp"
out="$(check)" || fail "took an outside library's header for an edge: $out"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "every case holds ($n edges)"
