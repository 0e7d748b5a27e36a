add_executable(bench_qt_memo ${CMAKE_CURRENT_LIST_DIR}/qt_memo.cpp)
target_link_libraries(bench_qt_memo PRIVATE platform_qt benchmark::benchmark)
add_dependencies(benchmarks bench_qt_memo)
