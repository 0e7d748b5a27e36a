# Golden cases: one ctest per folder under cases/. A folder holds start.txt (the start script), the
# optional inputs source.txt, output.txt, clipboard.txt and answers.txt, any called scripts, and the
# expected results expected-output.txt, expected-trace.txt, expected-clipboard.txt (raw bytes) and
# expected-status.txt (UTF-8). Each case runs compiled and interpreted; a pane or the clipboard without
# an expected file must come out as it went in (support/run_case.cmake).
file(GLOB qdx_engine_cases LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cases/*)
foreach(case_dir ${qdx_engine_cases})
  if(IS_DIRECTORY ${case_dir} AND EXISTS ${case_dir}/start.txt)
    get_filename_component(case_name ${case_dir} NAME)
    add_test(NAME engine_case_${case_name}
             COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:quendrix-run> -DCASE=${case_dir}
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/cases/${case_name}
                     -P ${CMAKE_CURRENT_LIST_DIR}/support/run_case.cmake)
  endif()
endforeach()

# The driver itself: bad usage exits with 2.
add_test(NAME quendrix_run_usage COMMAND quendrix-run --nonsense)
add_test(NAME quendrix_run_missing_input COMMAND quendrix-run --source ${CMAKE_CURRENT_LIST_DIR}/no-such-file.txt
                                                 ${CMAKE_CURRENT_LIST_DIR}/cases/core-exit/start.txt)
set_tests_properties(quendrix_run_usage quendrix_run_missing_input PROPERTIES WILL_FAIL TRUE)
