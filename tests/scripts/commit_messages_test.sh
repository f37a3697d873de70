#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/check-commits: a table of messages it takes and refuses, the range after the
# base named in .commit-lint-base (and what it does without one), and the commit-msg hook
# that scripts/setup hooks installs, each in a scratch repository of its own.
#   commit_messages_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 LC_ALL=C.UTF-8
export GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.org
export GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@example.org
check="$source_dir/scripts/check-commits"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect VERDICT WORDS MESSAGE: VERDICT is ok or refused; a refusal must say WORDS.
expect() {
  local verdict="$1" words="$2" message="$3" out rc=0
  printf '%b' "$message" >"$scratch/message"
  out="$("$check" --message "$scratch/message" 2>&1)" || rc=$?
  if [ "$verdict" = ok ] && [ "$rc" -ne 0 ]; then
    fail "refused a good message: $(printf '%b' "$message" | head -n 1): $out"
  elif [ "$verdict" = refused ] && [ "$rc" -ne 1 ]; then
    fail "took a bad message (rc $rc): $(printf '%b' "$message" | head -n 1)"
  elif [ "$verdict" = refused ] && [[ "$out" != *"$words"* ]]; then
    fail "refused $(printf '%b' "$message" | head -n 1) without saying '$words': $out"
  fi
}

seventy_two="$(printf 'a%.0s' {1..72})"
# Japanese subjects are counted in characters, not bytes: 72 of them fit.
kana_72="$(printf 'お%.0s' {1..72})"
expect ok "" "Add the until command to the headless script\n\nWhy it matters.\n"
expect ok "" "check-layers: the exact list of edges\n\nBecause.\nMore lines.\n"
expect ok "" "$seventy_two\n\nbody\n"
expect ok "" "$kana_72\n\nbody\n"
expect ok "" "\n\nSubject after blank lines\n\nbody\n\n\n"
expect ok "" "Subject and body under git's comments\n\nbody\n# Please enter the commit message\n"
expect ok "" "Subject, then scissors\n\nbody\n# ------------------------ >8 ------------------------\nno\n"
expect ok "" "Wait for the page...\n\nAn ellipsis is no full stop.\n"
expect ok "" "Windows line ends\r\n\r\nbody\r\n"
expect refused "at most 72" "${seventy_two}b\n\nbody\n"
expect refused "at most 72" "${kana_72}お\n\nbody\n"
expect refused "full stop" "Add a thing.\n\nbody\n"
expect refused "second line must be blank" "Add a thing\nbody at once\n"
expect refused "a body that says why" "Add a thing\n"
expect refused "a body that says why" "Add a thing\n\n\n"
expect refused "starts or ends with a blank" " Add a thing\n\nbody\n"
expect refused "starts or ends with a blank" "Add a thing \n\nbody\n"
expect refused "folded into its commit" "fixup! Add a thing\n\nbody\n"
expect refused "empty" "# only a comment\n\n"
expect refused "empty" ""

# The range: a scratch repository with the checker in it.
repo="$scratch/repo"
mkdir -p "$repo/scripts"
git -C "$repo" init -q
cp "$check" "$source_dir/scripts/setup" "$repo/scripts/"
git -C "$repo" add scripts
git -C "$repo" commit -q -m "An old subject that ends in a full stop and runs on far past the 72."
old_bad="$(git -C "$repo" rev-parse HEAD)"
run_range() { (cd "$repo" && scripts/check-commits 2>&1); }

out="$(run_range)" || fail "refused a clone without .commit-lint-base: $out"
[[ "$out" == *"no .commit-lint-base"* ]] || fail "did not say that the base file is missing: $out"

echo "$old_bad" >"$repo/.commit-lint-base"
git -C "$repo" add .commit-lint-base
git -C "$repo" commit -q -m $'Name the base of the message check\n\nHistory stays as written.'
out="$(run_range)" || fail "refused the commit before the base: $out"
[[ "$out" == *"the 1 messages after"* ]] || fail "did not check the one commit after the base: $out"

git -C "$repo" commit -q --allow-empty -m "bad subject."
git -C "$repo" checkout -q -b side HEAD~1
git -C "$repo" commit -q --allow-empty -m $'A side line\n\nFor the merge.'
git -C "$repo" checkout -q -
git -C "$repo" merge -q --no-edit side
if out="$(run_range)"; then
  fail "took a bad subject after the base: $out"
elif [[ "$out" != *"full stop: bad subject."* ]]; then
  fail "did not name the bad subject: $out"
elif [[ "$out" == *"Merge branch"* ]]; then
  fail "checked the merge's message: $out"
fi

echo 0123456789abcdef0123456789abcdef01234567 >"$repo/.commit-lint-base"
out="$(run_range)" || fail "refused a base that is not in the clone: $out"
[[ "$out" == *"not in this clone"* ]] || fail "did not say the base is missing: $out"

# A shallow clone without the base says so.
echo "$old_bad" >"$repo/.commit-lint-base"
git -C "$repo" add .commit-lint-base
git -C "$repo" commit -q --allow-empty -m $'Keep the base\n\nFor the shallow clone.'
git clone -q --depth 1 "file://$repo" "$scratch/shallow"
out="$(cd "$scratch/shallow" && scripts/check-commits 2>&1)" || fail "refused a shallow clone: $out"
[[ "$out" == *"shallow"* ]] || fail "did not say the clone is shallow: $out"

# The hook: nothing installs it until scripts/setup hooks does.
[ ! -e "$repo/.git/hooks/commit-msg" ] || fail "a commit-msg hook was there before setup"
(cd "$repo" && scripts/setup hooks >/dev/null) || fail "scripts/setup hooks failed"
if git -C "$repo" commit -q --allow-empty -m "Refused by the hook." 2>/dev/null; then
  fail "the hook let a subject with a full stop through"
fi
git -C "$repo" commit -q --allow-empty -m $'Taken by the hook\n\nIt says why.' ||
  fail "the hook refused a good message"
(cd "$repo" && scripts/setup hooks >/dev/null) || fail "scripts/setup hooks did not run twice"
printf '#!/bin/sh\nexit 0\n' >"$repo/.git/hooks/commit-msg"
if (cd "$repo" && scripts/setup hooks >/dev/null 2>&1); then
  fail "scripts/setup hooks replaced a hook of someone else's"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "every case holds"
