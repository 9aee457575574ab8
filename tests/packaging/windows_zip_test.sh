#!/usr/bin/env bash
# cpack -G ZIP in the Windows build: kelvane-VERSION-win32.zip, one folder
# with the two programs, the README and the licence.
#   windows_zip_test.sh WINDOWS_BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
build=$1 version=$2 source=$3
source "$(dirname "$0")/check.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
name=kelvane-$version-win32
zip=$work/out/$name.zip
[ -f "$zip" ] || { fail "no $name.zip in: $(ls "$work/out")"; finish; }

echo "files of $name.zip:"
list=$(cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort)
echo "$list"
expected=$(printf '%s\n' "$name/LICENSE.txt" "$name/README.md" "$name/kelvane-export.exe" "$name/kelvane.exe" |
           LC_ALL=C sort)
expect_equal "files of the zip" "$expected" "$list"

mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip")
cmp -s "$source/LICENSE" "$work/unzipped/$name/LICENSE.txt" || fail "LICENSE.txt is not LICENSE"
cmp -s "$source/README.md" "$work/unzipped/$name/README.md" || fail "README.md is not the README"
for exe in kelvane.exe kelvane-export.exe; do
  expect_equal "$exe starts as an executable" 4d5a "$(od -An -tx1 -N2 "$work/unzipped/$name/$exe" | tr -d ' ')"
done

finish
