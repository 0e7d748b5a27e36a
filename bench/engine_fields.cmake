add_executable(bench_engine_fields ${CMAKE_CURRENT_LIST_DIR}/engine_fields.cpp)
target_link_libraries(bench_engine_fields PRIVATE engine platform benchmark::benchmark benchmark::benchmark_main)
add_dependencies(benchmarks bench_engine_fields)
