# bench_editor_search: Scrivant's search into the hit list, the replace loop and saving, over large texts.
add_executable(bench_editor_search ${CMAKE_CURRENT_LIST_DIR}/editor_search.cpp)
target_link_libraries(bench_editor_search PRIVATE editor shared platform benchmark::benchmark benchmark::benchmark_main)
add_dependencies(benchmarks bench_editor_search)
