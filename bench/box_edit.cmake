# bench_box_edit: Scrivant's box copy, cut and paste, fixed-string paste and string exchange over a
# large document.
add_executable(bench_box_edit ${CMAKE_CURRENT_LIST_DIR}/box_edit.cpp)
target_link_libraries(bench_box_edit PRIVATE editor shared platform benchmark::benchmark benchmark::benchmark_main)
add_dependencies(benchmarks bench_box_edit)
