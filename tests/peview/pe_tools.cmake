# Writes the test PE files and checks corvex-dump's views against independent readers (objdump -p and
# Debian's python3-pefile, both required).
add_executable(peview_fixtures ${CMAKE_CURRENT_LIST_DIR}/pe_tools/write_fixtures.cpp)
target_link_libraries(peview_fixtures PRIVATE pe_tests_support)
add_test(NAME peview_fixtures COMMAND peview_fixtures ${CMAKE_CURRENT_BINARY_DIR}/pe-files)
set_tests_properties(peview_fixtures PROPERTIES FIXTURES_SETUP peview_pe_files)
add_test(NAME peview_pe_tools_check
         COMMAND ${QDX_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/pe_tools/check_pe_tools.py
                 $<TARGET_FILE:corvex-dump> ${CMAKE_CURRENT_BINARY_DIR}/pe-files ${QDX_OBJDUMP})
set_tests_properties(peview_pe_tools_check PROPERTIES FIXTURES_REQUIRED peview_pe_files)

# corvex-dump's exit codes: 1 for a file that cannot be read, 2 for a bad request; a file that is not
# an executable prints the window's status texts and exits 0.
add_test(NAME corvex_dump_missing_file
         COMMAND sh -c "\"$0\" /nonexistent/file.exe --dos; test $? -eq 1" $<TARGET_FILE:corvex-dump>)
add_test(NAME corvex_dump_bad_view
         COMMAND sh -c "\"$0\" \"$1\" --no-such-view; test $? -eq 2" $<TARGET_FILE:corvex-dump>
                 ${CMAKE_CURRENT_BINARY_DIR}/pe-files/basic_exe.exe)
add_test(NAME corvex_dump_not_exe
         COMMAND sh -c "\"$0\" \"$1\" --dos --exports | grep -q 'Not Exe File Error'" $<TARGET_FILE:corvex-dump>
                 ${CMAKE_SOURCE_DIR}/tests/pe/fuzz/corpus/not_mz.exe)
set_tests_properties(corvex_dump_bad_view PROPERTIES FIXTURES_REQUIRED peview_pe_files)

# The listing's first line is the opened file's name as the window keeps it: ".exe" appended when
# the path holds no "." anywhere.
add_test(NAME corvex_dump_listing_target_name
         COMMAND sh -c "cp \"$1\" \"$2\" && case \"$2\" in *.*) want=\"$2\" ;; *) want=\"$2.exe\" ;; esac && \
test \"$(\"$0\" \"$2\" --listing 400 401000 1 | head -n 1 | tr -d '\\r')\" = \"$want\""
                 $<TARGET_FILE:corvex-dump> ${CMAKE_CURRENT_BINARY_DIR}/pe-files/basic_exe.exe
                 ${CMAKE_CURRENT_BINARY_DIR}/pe-files/basic_exe_without_extension)
set_tests_properties(corvex_dump_listing_target_name PROPERTIES FIXTURES_REQUIRED peview_pe_files)

# Writes the files made to be slow, of a given size, for measuring corvex-dump on them.
add_executable(peview_slow_files ${CMAKE_CURRENT_LIST_DIR}/pe_tools/write_slow_files.cpp)
target_link_libraries(peview_slow_files PRIVATE pe_tests_support)
