# bench_peview_window: CorvexPalvero's window (offscreen) opening a file with a 50 MB code section and
# listing it from the entry point into the listing pane, beside corvex-dump --listing of the same
# range as a whole process.
add_executable(bench_peview_window ${CMAKE_CURRENT_LIST_DIR}/peview_window.cpp)
target_include_directories(bench_peview_window PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_peview_window PRIVATE peview_qt platform_qt pe_tests_support benchmark::benchmark)
target_compile_definitions(bench_peview_window PRIVATE QDX_CORVEX_DUMP="$<TARGET_FILE:corvex-dump>")
add_dependencies(bench_peview_window corvex-dump)
add_dependencies(benchmarks bench_peview_window)
