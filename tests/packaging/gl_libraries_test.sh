#!/usr/bin/env bash
# The OpenGL libraries the build's programs and libraries need: glvnd's
# dispatch libraries only, never a vendor's own (Mesa's have "mesa" in their
# names, as has its internal dispatch, glapi), so that every GL call reaches
# whichever vendor serves the current context; and kelvane needs glvnd's GL
# (libOpenGL, or libGL), GLX and EGL.
#   gl_libraries_test.sh BUILD_DIR KELVANE
set -euo pipefail
build=$1 kelvane=$2
source "$(dirname "$0")/check.sh"

needed() {
  readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'
}

is_elf() {
  [ "$(od -An -tx1 -N4 "$1" | tr -d ' \n')" = 7f454c46 ]
}

checked=0
while IFS= read -r -d '' file; do
  is_elf "$file" || continue
  checked=$((checked + 1))
  vendor=$(needed "$file" | grep -Ei 'mesa|glapi' || true)
  [ -z "$vendor" ] || fail "${file#"$build"/} needs a GL vendor's own library: $(paste -sd ' ' <<<"$vendor")"
done < <(find "$build" -name CMakeFiles -prune -o -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) -print0)
# kelvane, kelvane-export and the tests at least.
[ "$checked" -ge 3 ] || fail "only $checked programs or libraries found under $build"

libraries=$(needed "$kelvane" || true)
grep -qxE 'libOpenGL\.so\.0|libGL\.so\.1' <<<"$libraries" || fail "kelvane does not need glvnd's libOpenGL or libGL"
grep -qx 'libGLX\.so\.0' <<<"$libraries" || fail "kelvane does not need glvnd's libGLX"
grep -qx 'libEGL\.so\.1' <<<"$libraries" || fail "kelvane does not need glvnd's libEGL"
echo "$checked programs and libraries checked; kelvane needs: $(paste -sd ' ' <<<"$libraries")"
finish
