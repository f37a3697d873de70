#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/mutants --check: a table of mutants against a small tree of their own, the ones it
# takes and the ones it refuses with the reason; the tree is left as it was.
#   mutants_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
root="$scratch/tree"
mkdir -p "$root/lib"
printf 'int Twice(int x) {\n  return x + x;  // x + x\n}\nint Once(int x) { return x; }\n' \
  >"$root/lib/a.cpp"
cp "$root/lib/a.cpp" "$scratch/a.cpp.before"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect VERDICT WORDS MUTANT: VERDICT is ok or refused; a refusal must say WORDS.
expect() {
  local verdict="$1" words="$2" out rc=0
  printf '%b' "$3" >"$scratch/case.mutant"
  out="$("$source_dir/scripts/mutants" --check --root "$root" "$scratch/case.mutant" 2>&1)" ||
    rc=$?
  if [ "$verdict" = ok ] && [ "$rc" -ne 0 ]; then
    fail "refused a good mutant: $out"
  elif [ "$verdict" = refused ] && [ "$rc" -eq 0 ]; then
    fail "took a bad mutant ($words): $out"
  elif [ "$verdict" = refused ] && [[ "$out" != *"$words"* ]]; then
    fail "refused a mutant without saying '$words': $out"
  fi
  cmp -s "$root/lib/a.cpp" "$scratch/a.cpp.before" || fail "--check changed the tree ($words)"
}

head="# a comment\nfile: lib/a.cpp\ntest: ^T\\\\.\n"
expect ok "" "$head--- find\nint Once(int x) { return x; }\n--- replace\nint Once(int x) { return -x; }\n--- end\n"
expect ok "" "$head--- find\nx;  // x + x\n}\n--- replace\nx;\n}\n--- end\n# after\n"
expect ok "" "$head--- find\nx + x;\n--- replace\n--- end\n"
expect refused "not in lib/a.cpp" "$head--- find\nreturn x - x;\n--- replace\nreturn 0;\n--- end\n"
expect refused "more than once" "$head--- find\nx + x\n--- replace\nx - x\n--- end\n"
expect refused "no file lib/b.cpp" "file: lib/b.cpp\ntest: T\n--- find\nx\n--- replace\ny\n--- end\n"
expect refused "needs a 'file:' and a 'test:'" "file: lib/a.cpp\n--- find\nx + x;\n--- replace\ny\n--- end\n"
expect refused "in that order" "$head--- find\nx + x;\n--- replace\ny\n"
expect refused "in that order" "$head--- find\nx + x;\n--- end\n"
expect refused "the text to find is empty" "$head--- find\n--- replace\ny\n--- end\n"
expect refused "the replacement is the text itself" "$head--- find\nx + x;\n--- replace\nx + x;\n--- end\n"
expect refused "expected 'file: PATH'" "${head}tests: T\n--- find\nx + x;\n--- replace\ny\n--- end\n"
expect refused "nothing may follow" "$head--- find\nx + x;\n--- replace\ny\n--- end\nfile: lib/a.cpp\n"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "every case holds"
