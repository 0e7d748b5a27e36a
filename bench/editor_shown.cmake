# bench_editor_shown: Scrivant's search and replace-all with the document and result panes shown.
add_executable(bench_editor_shown ${CMAKE_CURRENT_LIST_DIR}/editor_shown.cpp)
target_link_libraries(bench_editor_shown PRIVATE editor shared platform_qt platform benchmark::benchmark)
add_dependencies(benchmarks bench_editor_shown)
