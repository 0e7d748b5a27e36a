# bench_source_load: quendrix-run loading a 101 MB source, as a whole process, against wc -l.
add_executable(bench_source_load ${CMAKE_CURRENT_LIST_DIR}/source_load.cpp)
target_link_libraries(bench_source_load PRIVATE benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_source_load PRIVATE QUENDRIX_RUN="$<TARGET_FILE:quendrix-run>")
add_dependencies(bench_source_load quendrix-run)
add_dependencies(benchmarks bench_source_load)
