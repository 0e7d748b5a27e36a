# bench_workbench_run: the field extraction over 100,000 Source lines run in Quendrix's window
# (offscreen) beside the same run in the headless engine and in quendrix-run as a whole process.
add_executable(bench_workbench_run ${CMAKE_CURRENT_LIST_DIR}/workbench_run.cpp)
target_link_libraries(bench_workbench_run PRIVATE workbench_qt platform_qt benchmark::benchmark)
target_compile_definitions(bench_workbench_run PRIVATE QDX_QUENDRIX_RUN="$<TARGET_FILE:quendrix-run>")
add_dependencies(bench_workbench_run quendrix-run)
add_dependencies(benchmarks bench_workbench_run)
