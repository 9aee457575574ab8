#!/usr/bin/env bash
# Configures the source tree as scripts/run does, with one package the
# program does not need hidden from CMake, builds the default target and
# exports frame 1 with the result.
#   run_only_build_test.sh CMAKE GENERATOR SOURCE_DIR BUILD_DIR HIDDEN REFERENCE_EXPORT [LAUNCHERS]
# HIDDEN: GTest or benchmark (found with find_package), xtst (pkg-config).
# REFERENCE_EXPORT: the kelvane-export of the build running the test, whose
# frame 1 the run-only build's must equal byte for byte.
set -euo pipefail
cmake=$1 generator=$2 source=$3 build=$4 hidden=$5 reference=$6 launchers=${7:-}
source "$source/tests/packaging/check.sh"

hide=()
case $hidden in
  GTest | benchmark) hide=("-DCMAKE_DISABLE_FIND_PACKAGE_$hidden=ON") ;;
  xtst)
    # A pkg-config search path that holds every module this machine has but
    # this one. It stays set for the build too: a build that runs CMake again
    # must see the same view.
    view=$build/pkgconfig-view
    rm -rf "$view"
    mkdir -p "$view"
    IFS=: read -ra search <<<"$(pkg-config --variable pc_path pkg-config)"
    for folder in "${search[@]}"; do
      for pc in "$folder"/*.pc; do
        [ -e "$pc" ] && [ ! -e "$view/$(basename "$pc")" ] && ln -s "$pc" "$view/"
      done
    done
    rm -f "$view/$hidden.pc"
    export PKG_CONFIG_LIBDIR=$view PKG_CONFIG_PATH=
    pkg-config --exists x11 || { fail "the view lost x11: $view"; finish; }
    if pkg-config --exists "$hidden"; then fail "the view still shows $hidden"; finish; fi
    ;;
  *) echo "unknown package to hide: $hidden" >&2; exit 2 ;;
esac

mkdir -p "$build"
# shellcheck disable=SC2086  # LAUNCHERS: zero or more -D options
"$cmake" -C "$source/cmake/run-only.cmake" -S "$source" -B "$build" -G "$generator" \
  "${hide[@]}" $launchers >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; fail "configuring without $hidden failed"; finish; }
"$cmake" --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-2}" >"$build/build.log" 2>&1 ||
  { tail -n 60 "$build/build.log"; fail "building without $hidden failed"; finish; }

# What running needs, and nothing of the tests or the benchmarks.
for program in kelvane kelvane-export; do
  [ -x "$build/$program" ] || fail "no $program in the run-only build"
done
for extra in kelvane-bench kelvane-x11-bench kelvane-export-bench tests; do
  [ ! -e "$build/$extra" ] || fail "the run-only build made $extra"
done

frames=$build/frames reference_frames=$build/reference-frames
rm -rf "$frames" "$reference_frames"
"$build/kelvane-export" frames --at 1 --out "$frames" ||
  { fail "the run-only kelvane-export could not export frame 1"; finish; }
"$reference" frames --at 1 --out "$reference_frames" ||
  { fail "the reference kelvane-export could not export frame 1"; finish; }
cmp "$frames/frame-001.png" "$reference_frames/frame-001.png" ||
  fail "frame 1 of the run-only build differs from this build's"
finish
