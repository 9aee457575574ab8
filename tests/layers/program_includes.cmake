# cmake -DROOT=<source tree> -P program_includes.cmake
#
# The program's folders depend one way: app/ on render/, render/ on playback/
# and orbit/, and none of them on the window-system layer beyond the one
# header that stands for the platform. The compiler cannot see this (every
# target has the whole tree on its include path), so this reads the quoted
# includes of each folder and names every one that reaches up or sideways.
# Fails if there is any.

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P program_includes.cmake")
endif()

# What each folder may include, as path prefixes (a folder ends in "/").
set(allowed_app      app/ render/ playback/ orbit/ resources/ platform/win32.h)
set(allowed_render   render/ playback/ orbit/ platform/win32.h)
set(allowed_playback playback/)
set(allowed_orbit    orbit/)

set(violations 0)
foreach(folder app render playback orbit)
  file(GLOB_RECURSE files RELATIVE ${ROOT}
    ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  list(SORT files)
  foreach(file IN LISTS files)
    file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
      set(ok FALSE)
      foreach(prefix IN LISTS allowed_${folder})
        string(FIND "${included}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
          break()
        endif()
      endforeach()
      if(NOT ok)
        message("${file} includes \"${included}\", which ${folder}/ may not")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the program's layers")
endif()
