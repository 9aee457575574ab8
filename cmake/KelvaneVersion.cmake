# The version of project(), as a header for the executables that print it
# (kelvane --version, kelvane-export --version).
configure_file(${CMAKE_CURRENT_LIST_DIR}/kelvane_version.h.in
               ${PROJECT_BINARY_DIR}/generated/kelvane_version.h @ONLY)
add_library(kelvane_version INTERFACE)
target_include_directories(kelvane_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
