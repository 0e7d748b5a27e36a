# Runs one golden case (see cases.cmake) twice, with its lines compiled and with every line
# interpreted, and compares every result of each run byte for byte: the Output pane, the Trace pane
# and the clipboard each against the case's expected file, or, when the case states nothing, against
# what the run started with (its input file, else empty; a run starts with an empty Trace pane); and
# the status.
set(failed FALSE)
foreach(mode compiled interpreted)
  set(work ${WORK}/${mode})
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  set(args)
  foreach(input source output clipboard answers)
    if(EXISTS ${CASE}/${input}.txt)
      list(APPEND args --${input} ${CASE}/${input}.txt)
    endif()
  endforeach()
  if(mode STREQUAL "interpreted")
    list(APPEND args --interpret)
  endif()
  execute_process(
    COMMAND ${RUNNER} ${args} --root ${CASE}
            --write-output ${work}/output.txt --write-trace ${work}/trace.txt
            --write-clipboard ${work}/clipboard.txt ${CASE}/start.txt
    WORKING_DIRECTORY ${CASE}
    OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "quendrix-run (${mode}) failed (${rc}):\n${out}")
  endif()
  foreach(kind output trace clipboard)
    if(EXISTS ${CASE}/expected-${kind}.txt)
      set(want_file ${CASE}/expected-${kind}.txt)
    elseif(NOT kind STREQUAL "trace" AND EXISTS ${CASE}/${kind}.txt)
      set(want_file ${CASE}/${kind}.txt)
    else()
      set(want_file ${work}/empty.txt)
      file(WRITE ${want_file} "")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${want_file} ${work}/${kind}.txt
                    RESULT_VARIABLE diff)
    if(NOT diff EQUAL 0)
      file(READ ${work}/${kind}.txt got HEX)
      file(READ ${want_file} want HEX)
      message(SEND_ERROR "${mode}: ${kind} differs from ${want_file}\n want: ${want}\n got:  ${got}\n"
                         " (got file: ${work}/${kind}.txt)")
      set(failed TRUE)
    endif()
  endforeach()
  if(NOT EXISTS ${CASE}/expected-status.txt)
    message(FATAL_ERROR "the case states no status: ${CASE}/expected-status.txt is missing")
  endif()
  file(READ ${CASE}/expected-status.txt want)
  string(STRIP "${want}" want)
  string(STRIP "${out}" got)
  string(REGEX REPLACE ".*\n" "" got "${got}")
  if(NOT got STREQUAL want)
    message(SEND_ERROR "${mode}: status differs: want '${want}', got '${got}'")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "case failed")
endif()
