# Makes the picture of Kelvane at work that the README shows and the AppStream
# metadata points at: the program itself, run by kelvane-export on a 1024x768
# virtual screen, in the middle of its playback (frame 300): the main window
# and the control panel as it shows then, side by side.
#
#   cmake -DEXPORT=<kelvane-export> -DCOMPOSE=<kelvane-compose-screenshot>
#         -DWORK=<scratch folder> -DOUTPUT=<picture.png> -P make_screenshot.cmake
foreach(name EXPORT COMPOSE WORK OUTPUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "make_screenshot.cmake needs -D${name}=...")
  endif()
endforeach()

set(frame 300)
set(screen 1024x768)
# Single-threaded software rendering: the same pixels on every machine.
set(ENV{LP_NUM_THREADS} 0)

file(MAKE_DIRECTORY ${WORK})
foreach(window main panel)
  execute_process(
    COMMAND ${EXPORT} frames --at ${frame} --out ${WORK} --screen ${screen} --window ${window}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "kelvane-export frames --window ${window} failed (${status})")
  endif()
endforeach()
execute_process(
  COMMAND ${COMPOSE} ${WORK}/frame-${frame}.png ${WORK}/panel-${frame}.png ${OUTPUT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kelvane-compose-screenshot failed (${status})")
endif()
