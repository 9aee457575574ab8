# cmake -DCHECKER=<program_includes.cmake> -DWORK=<scratch folder> -P program_includes_fixture.cmake
#
# Runs the include check on a small tree with one include of each forbidden
# kind beside allowed ones, and fails unless exactly the forbidden ones are
# named.

file(REMOVE_RECURSE ${WORK})

# file, its text
set(tree
  "render/frame.cpp"      "#include \"render/frame.h\"\n#include \"app/playback_state.h\"\n"
  "render/scene.cpp"      "#include \"platform/win32.h\"  // first\n#include <GL/gl.h>\n#include \"orbit/orbit.h\"\n#include \"playback/playback_state.h\"\n"
  "orbit/orbit.h"         "#pragma once\n#  include \"render/scene.h\"\n"
  "playback/state.cpp"    "#include \"playback/state.h\"\n#include \"orbit/orbit.h\"\n"
  "app/window.cpp"        "#include \"app/window.h\"\n#include \"platform/core/core.h\"\n#include \"resources/resource_ids.h\"\n"
  "app/sub/panel.h"       "#include \"render/frame.h\"\n#include \"platform/win32.h\"\n"
)
list(LENGTH tree length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET tree ${i} name)
  list(GET tree ${j} text)
  file(WRITE ${WORK}/${name} "${text}")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECKER}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")

set(expected
  "render/frame.cpp includes \"app/playback_state.h\", which render/ may not"
  "orbit/orbit.h includes \"render/scene.h\", which orbit/ may not"
  "playback/state.cpp includes \"orbit/orbit.h\", which playback/ may not"
  "app/window.cpp includes \"platform/core/core.h\", which app/ may not"
  "4 include(s) against the program's layers"
)
set(failed FALSE)
if(status EQUAL 0)
  message("the check passed a tree with forbidden includes")
  set(failed TRUE)
endif()
foreach(line IN LISTS expected)
  string(FIND "${report}" "${line}" at)
  if(at EQUAL -1)
    message("not reported: ${line}")
    set(failed TRUE)
  endif()
endforeach()
foreach(name render/scene.cpp app/sub/panel.h)
  string(FIND "${report}" "${name}" at)
  if(NOT at EQUAL -1)
    message("reported, though its includes are allowed: ${name}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the include check's report was:\n${report}")
endif()
