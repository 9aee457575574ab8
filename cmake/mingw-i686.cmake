# Cross build of the 32-bit Windows program with mingw-w64 (GCC for
# i686-w64-mingw32, its binutils and windres):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
#   cmake --build build-win
# The tools are found on the PATH by their standard names.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KELVANE_MINGW_TRIPLET i686-w64-mingw32)
find_program(KELVANE_MINGW_CXX ${KELVANE_MINGW_TRIPLET}-g++)
if(NOT KELVANE_MINGW_CXX)
  message(FATAL_ERROR "The Windows build needs mingw-w64 (${KELVANE_MINGW_TRIPLET}-g++), which scripts/setup --tests installs")
endif()
set(CMAKE_C_COMPILER ${KELVANE_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KELVANE_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${KELVANE_MINGW_TRIPLET}-windres)

# Build tools run on the host; libraries and headers come from the cross
# compiler's own search paths, never from the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
