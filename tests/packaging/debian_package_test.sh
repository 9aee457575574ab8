#!/usr/bin/env bash
# cpack -G DEB: kelvane_VERSION_ARCH.deb with the shared libraries' packages
# found by dpkg-shlibdeps and the fonts package, a section and a description;
# it holds the installed tree under /usr, and dpkg installs it into a scratch
# root against this machine's installed packages (the machine's own package
# database and files are not touched).
# With LINTIAN (its path; empty: not checked), lintian finds no error in it.
#   debian_package_test.sh BUILD_DIR VERSION [LINTIAN]
set -euo pipefail
build=$1 version=$2 lintian=${3:-}
source "$(dirname "$0")/check.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$work/out/kelvane_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { fail "no $(basename "$deb") in: $(ls "$work/out")"; finish; }

# The control fields.
dpkg-deb --info "$deb"
expect_equal "Package" kelvane "$(dpkg-deb --field "$deb" Package)"
expect_equal "Version" "$version" "$(dpkg-deb --field "$deb" Version)"
expect_equal "Section" education "$(dpkg-deb --field "$deb" Section)"
grep -Eq '^[^<>]+ <[^@<>]+@[^@<>]+>$' <<<"$(dpkg-deb --field "$deb" Maintainer)" ||
  fail "the Maintainer is not a name and an e-mail address: $(dpkg-deb --field "$deb" Maintainer)"
description=$(dpkg-deb --field "$deb" Description)
grep -q "elliptical orbit" <<<"$description" || fail "the description does not say what Kelvane is"
grep -q "animated GIF or WebP" <<<"$description" || fail "the description does not tell of the animations"
[ "$(wc -l <<<"$description")" -gt 1 ] || fail "the description has no long part"
# Dependencies: each alternative's package name, without versions.
depends=$(dpkg-deb --field "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | grep .)
# OpenGL through glvnd (GL, GLX, EGL) with Mesa's EGL driver and drivers
# for offscreen drawing, GLU, X11 and what the X11 back-end links (cairo,
# Pango, fontconfig), PNG for the frames, and the panel's font.
# (Libraries renamed for 64-bit time, as libpng16-16t64, count as their
# old names.)
for package in libopengl0 libglx0 libegl1 libegl-mesa0 libgl1-mesa-dri libglu1-mesa libx11-6 libxext6 \
               libcairo2 libpango-1.0-0 libpangocairo-1.0-0 libpangoft2-1.0-0 libfontconfig1 libpng16-16 \
               libstdc++6 libc6 fonts-liberation; do
  grep -qxF -e "$package" -e "${package}t64" <<<"$depends" || fail "Depends has no $package"
done
# Of Mesa, only the two loaded at run time and GLU: GL itself goes through
# glvnd to whichever vendor serves the context.
expect_equal "Mesa's packages in Depends" "libegl-mesa0 libgl1-mesa-dri libglu1-mesa" \
  "$(grep -i mesa <<<"$depends" | LC_ALL=C sort | paste -sd ' ')"

# The contents: the installed tree under /usr.
echo "contents:"
dpkg-deb --contents "$deb"
contents=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | LC_ALL=C sort)
difference=$(diff <(expected_files) <(echo "$contents") || true)
[ -z "$difference" ] || fail "package contents ('<' missing, '>' unexpected):
$difference"
expect_equal "mode of usr/bin/kelvane" "-rwxr-xr-x" \
  "$(dpkg-deb --contents "$deb" | awk '$6 == "./usr/bin/kelvane" {print $1}')"

# Installed with dpkg into a scratch root whose package database is a copy
# of this machine's status: dpkg checks the dependencies against what this
# machine has installed. The machine's own files lists stay where they are;
# the scratch root gets empty ones (named with and without the architecture,
# as dpkg names them by the package's kind) so that dpkg knows the packages
# hold nothing there.
root=$work/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
cp /var/lib/dpkg/status "$admin/status"
touch "$admin/available"
dpkg-query --admindir="$admin" -W -f='${Package}\n${Package}:${Architecture}\n' |
  sed "s|.*|$admin/info/&.list|" | xargs touch
# --path-include: every file, whatever this machine's dpkg configuration
# leaves out (minimal systems drop manual pages).
dpkg --root="$root" --log=/dev/null --path-include='/*' --install "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg --install into a scratch root failed"; finish; }
grep -i "warning\|error" "$work/dpkg.log" && fail "dpkg complained"
expect_equal "dpkg status" "install ok installed" \
  "$(dpkg-query --admindir="$admin" -W -f='${Status}' kelvane)"
expect_tree "$root/usr"
expect_version "$root/usr/bin/kelvane" "$version"
expect_version "$root/usr/bin/kelvane-export" "$version"
expect_man_page "$root/usr/share/man/man1/kelvane.1.gz" kelvane

# What Debian's own checker says of the package: errors are faults (warnings
# and the rest are shown).
if [ -n "$lintian" ]; then
  out=$("$lintian" --fail-on error --tag-display-limit 0 "$deb" 2>&1) || fail "lintian finds errors:
$out"
  echo "lintian: ${out:-nothing to say}"
fi

finish
