# Third-party dependencies, all from the system's packages.

find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
# GLU comes with the OpenGL package search.
if(NOT TARGET OpenGL::GLU)
  message(FATAL_ERROR "GLU not found (install libglu1-mesa-dev)")
endif()
pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)

# Offscreen OpenGL for the headless back-end and the tests: Mesa's OSMesa must
# come before GLU on the link line so that GLU's calls reach the same GL.
add_library(kelvane_gl_offscreen INTERFACE)
target_link_libraries(kelvane_gl_offscreen INTERFACE PkgConfig::OSMESA OpenGL::GLU)

# OpenGL through GLX, for the program on an X display.
add_library(kelvane_gl_x11 INTERFACE)
target_link_libraries(kelvane_gl_x11 INTERFACE OpenGL::GL OpenGL::GLX OpenGL::GLU)

if(KELVANE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KELVANE_BENCH AND NOT KELVANE_SANITIZE)
  find_package(benchmark REQUIRED)
endif()
