add_executable(bench_engine_loop ${CMAKE_CURRENT_LIST_DIR}/engine_loop.cpp)
target_link_libraries(bench_engine_loop PRIVATE engine platform benchmark::benchmark benchmark::benchmark_main)
add_dependencies(benchmarks bench_engine_loop)
