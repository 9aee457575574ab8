# The Windows build: the program on the system's own window system, OpenGL and
# GLU, with its resources from the resource compiler. The layer (platform/),
# the tests and the benchmarks are Linux-only; the tests of this build run on
# Linux, from the Linux build (tests/windows/).

# The system's OpenGL 1.1 and GLU.
add_library(kelvane_gl_windows INTERFACE)
target_link_libraries(kelvane_gl_windows INTERFACE glu32 opengl32)

# Executables import only system DLLs: the C++ runtime, libgcc and any
# threading library are linked in (-static; the system DLLs are still imported).
add_library(kelvane_windows_runtime INTERFACE)
target_link_options(kelvane_windows_runtime INTERFACE -static)

# CLI11 is header-only: kelvane-export.exe takes the host's copy. Only its
# own folder is put on the include path (copied into the build), never the
# host's system headers.
find_path(KELVANE_HOST_CLI11_DIR CLI/CLI.hpp NO_CMAKE_FIND_ROOT_PATH)
if(NOT KELVANE_HOST_CLI11_DIR)
  message(FATAL_ERROR "CLI11 not found (install libcli11-dev)")
endif()
file(COPY ${KELVANE_HOST_CLI11_DIR}/CLI DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/host-headers)

add_subdirectory(orbit)
add_subdirectory(playback)
add_subdirectory(render)
add_subdirectory(resources)
add_subdirectory(app)
add_subdirectory(tools)
add_subdirectory(packaging)  # install rules and the zip
