add_executable(bench_engine_fields ${CMAKE_CURRENT_LIST_DIR}/engine_fields.cpp)
target_link_libraries(bench_engine_fields PRIVATE engine platform benchmark::benchmark benchmark::benchmark_main)
add_dependencies(benchmarks bench_engine_fields)
# The whole-process comparison starts the engine's driver.
target_compile_definitions(bench_engine_fields PRIVATE QDX_QUENDRIX_RUN="$<TARGET_FILE:quendrix-run>")
add_dependencies(bench_engine_fields quendrix-run)
