# bench_disasm: a 16 MB block of compiler-generated code (our own C source, compiled with the mingw
# cross compiler and tiled) listed into the pane model, and corvex-dump --listing beside objdump on
# the same bytes.
find_program(QDX_BENCH_MINGW32_GCC i686-w64-mingw32-gcc REQUIRED)
if(QDX_BENCH_MINGW32_GCC)
  set(disasm_bench_input ${CMAKE_CURRENT_BINARY_DIR}/disasm_bench_input.exe)
  add_custom_command(OUTPUT ${disasm_bench_input}
                     COMMAND ${QDX_BENCH_MINGW32_GCC} -O2 -s -o ${disasm_bench_input}
                             ${CMAKE_SOURCE_DIR}/tests/disasm/disasm_diff/textproc.c
                     DEPENDS ${CMAKE_SOURCE_DIR}/tests/disasm/disasm_diff/textproc.c
                     COMMENT "Compiling the disassembler benchmark's code")
  add_custom_target(disasm_bench_input DEPENDS ${disasm_bench_input})
  add_executable(bench_disasm ${CMAKE_CURRENT_LIST_DIR}/disasm.cpp)
  target_link_libraries(bench_disasm PRIVATE peview platform benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(bench_disasm PRIVATE QDX_DISASM_BENCH_INPUT="${disasm_bench_input}"
                             QDX_CORVEX_DUMP="$<TARGET_FILE:corvex-dump>")
  add_dependencies(bench_disasm disasm_bench_input corvex-dump)
  add_dependencies(benchmarks bench_disasm)
endif()
