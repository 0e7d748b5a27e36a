# bench_scrivant_open: Scrivant opening a 335 MB text, as a whole process, against wc -l.
add_executable(bench_scrivant_open ${CMAKE_CURRENT_LIST_DIR}/scrivant_open.cpp)
target_link_libraries(bench_scrivant_open PRIVATE editor_qt platform_qt benchmark::benchmark)
add_dependencies(benchmarks bench_scrivant_open)
