# Third-party dependencies, all from the system's packages.

find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX EGL)
# GLU comes with the OpenGL package search.
if(NOT TARGET OpenGL::GLU)
  message(FATAL_ERROR "GLU not found (install libglu1-mesa-dev)")
endif()
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
# kelvane-export: its command line, and a thread that takes its interrupts.
find_package(CLI11 REQUIRED CONFIG)
find_package(Threads REQUIRED)
# The animated export: libwebp's encoder, its animation encoder (mux) and
# its demuxer; giflib, which has no pkg-config file on Debian.
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpmux libwebpdemux)
find_path(GIF_INCLUDE_DIR gif_lib.h)
find_library(GIF_LIBRARY gif)
if(NOT GIF_INCLUDE_DIR OR NOT GIF_LIBRARY)
  message(FATAL_ERROR "giflib not found (install libgif-dev)")
endif()
add_library(kelvane_giflib INTERFACE)
target_include_directories(kelvane_giflib INTERFACE ${GIF_INCLUDE_DIR})
target_link_libraries(kelvane_giflib INTERFACE ${GIF_LIBRARY})
# The painter of the layer's own windows (dialogs, controls, message boxes);
# pangoft2 for the painter's own fontconfig configuration.
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo pangoft2 cairo fontconfig)

# OpenGL through glvnd: every GL call (GLU's too) goes to libOpenGL's
# dispatch and reaches whichever context is current, of whichever vendor.
# Offscreen contexts (the headless back-end, the tests, and the X11
# back-end's palette screens and displays without GLX) come from EGL.
add_library(kelvane_gl_offscreen INTERFACE)
target_link_libraries(kelvane_gl_offscreen INTERFACE OpenGL::OpenGL OpenGL::EGL OpenGL::GLU)

# OpenGL on an X display: GLX contexts for windows, EGL offscreen ones.
add_library(kelvane_gl_x11 INTERFACE)
target_link_libraries(kelvane_gl_x11 INTERFACE OpenGL::OpenGL OpenGL::GLX OpenGL::EGL OpenGL::GLU)

# The X11 back-end of the program.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 x11-xcb xcb xext)

# Tests and benchmarks need packages that only `scripts/setup --tests`
# installs. Each part stands on its own: what a missing package keeps from
# being built is left out with one line naming the package to install.
if(KELVANE_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    message(STATUS "Tests not built: GoogleTest missing (scripts/setup --tests installs libgtest-dev)")
    set(KELVANE_TESTS OFF)
  endif()
endif()
if(KELVANE_TESTS)
  # The whole program on private X servers (and under wine), driven with real
  # X input through the XTEST extension.
  pkg_check_modules(XTST QUIET IMPORTED_TARGET xtst)
  if(NOT XTST_FOUND)
    message(STATUS "X11 and wine tests not built: libXtst missing (scripts/setup --tests installs libxtst-dev)")
  endif()
endif()
if(KELVANE_BENCH AND NOT KELVANE_SANITIZE)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(STATUS "Benchmarks not built: Google Benchmark missing (scripts/setup --tests installs libbenchmark-dev)")
    set(KELVANE_BENCH OFF)
  endif()
endif()
