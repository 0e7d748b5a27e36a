# cmake -DPROGRAM=... -DKEY=... -DCOUNT=... -DSEED=name:type=value -DWORK=folder -P start_program.cmake
set(key_file ${WORK}/Corvane/${KEY}.reg)

function(run_once what)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=${WORK}
            QDX_QUIT_AFTER_MS=300 ASAN_OPTIONS=detect_leaks=0 ${PROGRAM}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: ${PROGRAM} ended with ${rc}\n${out}\n${err}")
  endif()
  if(NOT EXISTS ${key_file})
    message(FATAL_ERROR "${what}: ${key_file} was not written")
  endif()
endfunction()

# first start: no key; at close the key holds every value
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run_once("first start")
# (the values are counted by their type markers: a value's text may hold "\" and ";")
file(READ ${key_file} text)
string(REGEX MATCHALL ":(string|integer)=" values "${text}")
list(LENGTH values n)
if(NOT n EQUAL COUNT)
  message(FATAL_ERROR "first start: ${n} values written, expected ${COUNT}:\n${text}")
endif()

# second start over a changed value: it is read at creation and written back at close
string(REGEX REPLACE ":.*" "" seed_name "${SEED}")
string(REGEX REPLACE "(^|\n)${seed_name}:[^\n]*" "\\1${SEED}" text "${text}")
file(WRITE ${key_file} "${text}")
run_once("second start")
file(STRINGS ${key_file} back REGEX "^${seed_name}:")
if(NOT back STREQUAL SEED)
  message(FATAL_ERROR "second start: ${seed_name} came back as '${back}', expected '${SEED}'")
endif()
