add_executable(bench_box_commands ${CMAKE_CURRENT_LIST_DIR}/box_commands.cpp)
target_link_libraries(bench_box_commands PRIVATE engine platform benchmark::benchmark benchmark::benchmark_main)
add_dependencies(benchmarks bench_box_commands)
