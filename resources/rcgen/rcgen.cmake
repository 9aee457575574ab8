# The resource-script reader and resource builder: used by the generator of
# the Linux build's resource table, its tests and its fuzz target.
kelvane_library(kelvane_rcgen
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/rc_tokens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rc_script.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rc_constants.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rc_build.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rc_files.cpp
  LINKS kelvane_platform_formats)
