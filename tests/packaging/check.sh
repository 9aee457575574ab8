# Shared by the packaging tests: failures that say what was expected, and
# checks of an installed tree. Sourced by bash scripts run with set -euo pipefail.

failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Ends the test: status 1 if any check failed.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# expect_equal WHAT EXPECTED ACTUAL
expect_equal() {
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

# The files under a folder, as paths relative to it, sorted.
files_under() {
  (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
}

# The list of files every install holds, relative to the prefix, sorted.
expected_files() {
  LC_ALL=C sort "$(dirname "${BASH_SOURCE[0]}")/installed_files.txt"
}

# expect_tree ROOT: ROOT holds exactly the expected files.
expect_tree() {
  local difference
  difference=$(diff <(expected_files) <(files_under "$1") || true)
  [ -z "$difference" ] || fail "files under $1 ('<' missing, '>' unexpected):
$difference"
}

# expect_version EXECUTABLE VERSION: its --version says "NAME VERSION", NAME
# the executable's own (kelvane, kelvane-export).
expect_version() {
  local out status=0
  out=$("$1" --version 2>&1) || status=$?
  expect_equal "$1 --version status" 0 "$status"
  expect_equal "$1 --version" "$(basename "$1") $2" "$out"
}

# png_size FILE: "WIDTHxHEIGHT" from the PNG header (signature, then IHDR).
png_size() {
  local signature
  signature=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
  [ "$signature" = 89504e470d0a1a0a ] || { echo "not-a-png"; return; }
  local width height
  width=$(od -An -tu4 --endian=big -j16 -N4 "$1" | tr -d ' ')
  height=$(od -An -tu4 --endian=big -j20 -N4 "$1" | tr -d ' ')
  echo "${width}x${height}"
}

# expect_man_page FILE NAME: renders with man, without a warning, as the page of NAME.
expect_man_page() {
  local text warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null) || fail "man -l $1 failed: $warnings"
  [ -z "$warnings" ] || fail "man -l $1 warns:
$warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$1" 2>/dev/null) || true
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
    grep -qx "$section" <<<"$text" || fail "$1 has no $section section"
  done
  grep -Eq "^ +$2 +- " <<<"$text" || fail "$1 does not name $2 in its NAME section"
}
