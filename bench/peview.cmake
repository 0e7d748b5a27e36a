# bench_peview: a generated 200 MB PE file opened, its headers, sections, exports, imports and
# relocations shown and a 50 MB section hex-dumped, beside `cat FILE > /dev/null` of the same file;
# corvex-dump --section of a 50 MB section as a whole process with its peak memory.
add_executable(bench_peview ${CMAKE_CURRENT_LIST_DIR}/peview.cpp)
target_include_directories(bench_peview PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_peview PRIVATE peview platform pe_tests_support benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_peview PRIVATE QDX_CORVEX_DUMP="$<TARGET_FILE:corvex-dump>")
add_dependencies(bench_peview corvex-dump)
add_dependencies(benchmarks bench_peview)
