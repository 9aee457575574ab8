#!/usr/bin/env bash
# kelvane's command line: --version and --help are answered without a
# display; any other argument is one line on standard error and status 2.
#   command_line_test.sh KELVANE VERSION
set -euo pipefail
kelvane=$1 version=$2
source "$(dirname "$0")/check.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No display: the answers must not need one, and nothing may start the program.
unset DISPLAY

# run ARGS...: sets status, out and err.
run() {
  status=0
  "$kelvane" "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

run --version
expect_equal "--version status" 0 "$status"
expect_equal "--version" "kelvane $version" "$out"
expect_equal "--version standard error" "" "$err"

run --help
expect_equal "--help status" 0 "$status"
expect_equal "--help standard error" "" "$err"
expect_equal "--help first line" "Usage: kelvane [--help | --version]" "$(head -n 1 <<<"$out")"
# What the program is, its controls and what it needs.
for words in "elliptical orbit" REDRAW "PAUSA - REST" Esc DISPLAY --version; do
  grep -qF -- "$words" <<<"$out" || fail "--help does not mention '$words'"
done

# Anything else: nothing on standard output, one line naming the argument.
while read -r expected_argument arguments; do
  read -r -a args <<<"$arguments"
  run "${args[@]}"
  expect_equal "kelvane $arguments: status" 2 "$status"
  expect_equal "kelvane $arguments: standard output" "" "$out"
  expect_equal "kelvane $arguments: lines on standard error" 1 "$(wc -l <"$work/err")"
  grep -qF "'$expected_argument'" <<<"$err" || fail "kelvane $arguments: the error does not name '$expected_argument': $err"
done <<'CASES'
foo         foo
-h          -h
--versions  --versions
--HELP      --HELP
extra       --version extra
--help      --help --help
--version   --help --version
-           -
CASES

# An answer that cannot be written is a failure, not a silent success.
status=0
"$kelvane" --version >/dev/full 2>"$work/err" || status=$?
expect_equal "--version to a full disk: status" 1 "$status"
grep -q "cannot write" "$work/err" || fail "--version to a full disk says nothing"

finish
