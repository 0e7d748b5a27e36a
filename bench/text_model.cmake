add_executable(bench_text_model ${CMAKE_CURRENT_LIST_DIR}/text_model.cpp)
target_link_libraries(bench_text_model PRIVATE platform benchmark::benchmark benchmark::benchmark_main)
add_dependencies(benchmarks bench_text_model)
