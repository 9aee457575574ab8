#!/usr/bin/env bash
# cmake --install into a scratch DESTDIR: the tree holds the programs, the
# menu entry, the AppStream metadata, the icon at every size and the manual
# pages; the programs run from there; the freedesktop.org validators accept
# the entry and the metadata.
#   install_tree_test.sh BUILD_DIR PREFIX VERSION SOURCE_DIR
set -euo pipefail
build=$1 prefix=$2 version=$3 source=$4
source "$(dirname "$0")/check.sh"

destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
DESTDIR=$destdir cmake --install "$build" >"$destdir.log" 2>&1 || { cat "$destdir.log"; rm -f "$destdir.log"; exit 1; }
rm -f "$destdir.log"
root=$destdir$prefix
expect_tree "$root"

# The programs, from where they were installed.
expect_version "$root/bin/kelvane" "$version"
expect_version "$root/bin/kelvane-export" "$version"

# The menu entry.
desktop=$root/share/applications/kelvane.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
grep . <<<"$out" && fail "desktop-file-validate complains"
for line in "Type=Application" "Name=Kelvane" "Exec=kelvane" "Icon=kelvane" "Terminal=false" \
            "Categories=Education;Physics;"; do
  grep -qxF "$line" "$desktop" || fail "kelvane.desktop has no line '$line'"
done
for key in "Comment" "Comment\[es\]"; do
  grep -Eq "^$key=.+" "$desktop" || fail "kelvane.desktop has no $key"
done

# The AppStream metadata, alone and with the tree it describes (its desktop
# entry and icons).
metainfo=$(ls "$root"/share/metainfo/*.metainfo.xml)
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
out=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
grep -qF "<project_license>MIT</project_license>" "$metainfo" || fail "the metadata does not name the MIT licence"
grep -qF "<launchable type=\"desktop-id\">kelvane.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch kelvane.desktop"
# The screenshot is the README's picture, which is in the source tree.
screenshot=$(sed -n 's|.*<image[^>]*>\(.*\)</image>.*|\1|p' "$metainfo")
case $screenshot in
  https://*/docs/kelvane-at-work.png) ;;
  *) fail "the metadata's screenshot '$screenshot' is not docs/kelvane-at-work.png on the web" ;;
esac
[ -f "$source/docs/kelvane-at-work.png" ] || fail "docs/kelvane-at-work.png is missing"
# The range the metadata gives for the focal sum's read-out is the one the
# program shows.
range=$("$root/bin/kelvane-export" readouts | awk -F, '
  NR == 1 { for (i = 1; i <= NF; i++) if ($i == "shown_focal_sum") column = i; next }
  { v = $column + 0; if (NR == 2 || v < low) low = v; if (NR == 2 || v > high) high = v }
  END { print low " to " high }')
tr -s ' \n' ' ' <"$metainfo" | grep -qF "from $range all round the orbit" ||
  fail "the metadata does not give the focal sum's read-out as from $range"

# The icon: each picture has the size of its folder.
for side in 16 24 32 48 64 128 256; do
  png=$root/share/icons/hicolor/${side}x${side}/apps/kelvane.png
  expect_equal "size of $png" "${side}x${side}" "$(png_size "$png")"
done
grep -q '<svg ' "$root/share/icons/hicolor/scalable/apps/kelvane.svg" || fail "kelvane.svg is not SVG"

# The manual pages.
expect_man_page "$root/share/man/man1/kelvane.1.gz" kelvane
expect_man_page "$root/share/man/man1/kelvane-export.1.gz" kelvane-export
# kelvane's page comes from its --help; kelvane-export's is written by hand
# and must keep up with the tool: every option that the --help of frames and
# of animation names is in the page, and every command the page describes is
# one the tool knows.
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$root/share/man/man1/kelvane-export.1.gz" 2>/dev/null)
for command in frames animation; do
  grep -Eq "^       $command\b" <<<"$page" || fail "kelvane-export.1 does not describe the command $command"
  for option in $("$root/bin/kelvane-export" "$command" --help | grep -Eo -- '--[a-z]+' | sort -u); do
    grep -qF -- "$option" <<<"$page" || fail "kelvane-export.1 does not describe $option of $command"
  done
done
for command in $(sed -n '/^COMMANDS/,/^OPTIONS/p' <<<"$page" | grep -Eo '^       [a-z]+' | tr -d ' '); do
  "$root/bin/kelvane-export" "$command" --help >/dev/null 2>&1 ||
    fail "kelvane-export.1 describes a command '$command' that the tool does not know"
done

# The licence.
cmp -s "$source/LICENSE" "$root/share/doc/kelvane/copyright" || fail "share/doc/kelvane/copyright is not LICENSE"

finish
