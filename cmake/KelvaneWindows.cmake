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

add_subdirectory(orbit)
add_subdirectory(render)
add_subdirectory(resources)
add_subdirectory(app)
add_subdirectory(tools)
add_subdirectory(packaging)  # install rules and the zip
