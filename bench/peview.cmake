# bench_peview: a generated 200 MB PE file opened, its headers, sections, exports, imports and
# relocations shown and a 50 MB section hex-dumped, beside `cat FILE > /dev/null` of the same file.
add_executable(bench_peview ${CMAKE_CURRENT_LIST_DIR}/peview.cpp
               ${CMAKE_SOURCE_DIR}/tests/peview/support/pe_builder.cpp)
target_include_directories(bench_peview PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_peview PRIVATE peview platform benchmark::benchmark benchmark::benchmark_main)
add_dependencies(benchmarks bench_peview)
