#!/usr/bin/env bash
# Configures the source tree with one package that only the tests or the
# benchmarks need hidden from CMake, builds the default target and exports
# frame 1 with the result.
#   run_only_build_test.sh CMAKE GENERATOR SOURCE_DIR BUILD_DIR HIDDEN CONFIGURATION REFERENCE_EXPORT [LAUNCHERS]
# HIDDEN: GTest or benchmark (found with find_package), xtst (pkg-config).
# CONFIGURATION: run-only, as scripts/run configures (the program and
# kelvane-export only), or defaults, as a plain `cmake -S . -B DIR` does
# (whatever of the tests and benchmarks the packages allow).
# REFERENCE_EXPORT: the kelvane-export of the build running the test, whose
# frame 1 the new build's must equal byte for byte.
set -euo pipefail
cmake=$1 generator=$2 source=$3 build=$4 hidden=$5 configuration=$6 reference=$7 launchers=${8:-}
source "$source/tests/packaging/check.sh"

# What the default target must make, and what it must not (globs).
case $configuration in
  run-only)
    initial=(-C "$source/cmake/run-only.cmake")
    made=(kelvane kelvane-export)
    not_made=(kelvane-bench kelvane-x11-bench kelvane-export-bench "tests/*") ;;
  defaults)
    # Without GoogleTest: no tests, but the benchmarks all the same.
    initial=()
    made=(kelvane kelvane-export kelvane-bench)
    not_made=("tests/*_test") ;;
  *) echo "unknown configuration: $configuration" >&2; exit 2 ;;
esac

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

# Every case configures the one folder afresh (a new cache) and builds it:
# objects the previous case compiled with the same commands are reused, so
# only the first case compiles the program. What the build writes is told
# from what an earlier case left by a stamp taken before it starts.
mkdir -p "$build"
rm -f "$build/CMakeCache.txt"
# shellcheck disable=SC2086  # LAUNCHERS: zero or more -D options
"$cmake" "${initial[@]}" -S "$source" -B "$build" -G "$generator" \
  "${hide[@]}" $launchers >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; fail "configuring without $hidden failed"; finish; }
for program in "${made[@]}"; do rm -f "${build:?}/$program"; done
stamp=$build/before-build.stamp
touch "$stamp"
"$cmake" --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-2}" >"$build/build.log" 2>&1 ||
  { tail -n 60 "$build/build.log"; fail "building without $hidden failed"; finish; }

for program in "${made[@]}"; do
  [ -x "$build/$program" ] || fail "no $program in the $configuration build without $hidden"
done
for pattern in "${not_made[@]}"; do
  written=$(find "$build" -path "$build/$pattern" -type f -newer "$stamp" | head -n 3)
  [ -z "$written" ] || fail "the $configuration build without $hidden made $written"
done

frames=$build/frames reference_frames=$build/reference-frames
rm -rf "$frames" "$reference_frames"
"$build/kelvane-export" frames --at 1 --out "$frames" ||
  { fail "the new kelvane-export could not export frame 1"; finish; }
"$reference" frames --at 1 --out "$reference_frames" ||
  { fail "the reference kelvane-export could not export frame 1"; finish; }
cmp "$frames/frame-001.png" "$reference_frames/frame-001.png" ||
  fail "frame 1 of the $configuration build without $hidden differs from this build's"
finish
