# The window-system layer's stateless pieces: the ANSI code page, dialog
# templates and dialog units, icons, pixel formats, and what a palette screen
# shows. Used by the layer's core, its back-ends and the resource generator.
kelvane_library(kelvane_platform_formats
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/code_page.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_template.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_units.cpp
    ${CMAKE_CURRENT_LIST_DIR}/icon_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pixel_formats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette_present.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_present.cpp
)
