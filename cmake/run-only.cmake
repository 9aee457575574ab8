# Initial cache of a build for running Kelvane only (scripts/run):
#   cmake -C cmake/run-only.cmake -S . -B build
# The program and kelvane-export, without the tests and the benchmarks. It
# sets only what a build folder does not hold yet: a folder configured before
# (with the tests, say) keeps its own settings.
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(KELVANE_TESTS OFF CACHE BOOL "")
set(KELVANE_BENCH OFF CACHE BOOL "")
