# Installs axe-core as package-lock.json pins it, into FOLDER, with npm
# (NPM). Never fails: offline or without npm it says why and leaves it out.
if(NOT NPM)
  message(STATUS "npm not found: axe-core not installed")
  return()
endif()
execute_process(
  COMMAND ${NPM} ci --no-audit --no-fund --prefer-offline --fetch-retries=1 --fetch-timeout=30000
  WORKING_DIRECTORY ${FOLDER}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  TIMEOUT 240)
if(NOT status EQUAL 0)
  message(STATUS "axe-core not installed (npm ci: ${status}):\n${output}")
else()
  message(STATUS "axe-core installed")
endif()
