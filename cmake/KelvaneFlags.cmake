# Compiler settings shared by every target of our own.
#
# The orbit tables and the read-outs must come out bit for bit the same on every
# compiler and optimisation level: IEEE arithmetic only, no fused multiply-adds,
# no x87 excess precision.

add_library(kelvane_flags INTERFACE)
target_compile_options(kelvane_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Werror
  -ffp-contract=off -fno-fast-math)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$" OR
   (CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4))
  target_compile_options(kelvane_flags INTERFACE -msse2 -mfpmath=sse)
endif()

if(KELVANE_SANITIZE)
  set(KELVANE_SANITIZER_FLAGS
    -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(kelvane_flags INTERFACE ${KELVANE_SANITIZER_FLAGS})
  target_link_options(kelvane_flags INTERFACE ${KELVANE_SANITIZER_FLAGS})
endif()

# kelvane_library(name sources... [LINKS libs...]): a static library of our own code.
function(kelvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC kelvane_flags ${ARG_LINKS})
endfunction()
