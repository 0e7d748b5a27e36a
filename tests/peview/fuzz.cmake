# The PE fuzz target: a libFuzzer program when the compiler is clang, otherwise a program that
# replays the corpus. Either way ctest replays the committed corpus (under the sanitizers in CI).
set(peview_fuzz_dir ${CMAKE_CURRENT_LIST_DIR}/fuzz)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(peview_fuzz ${peview_fuzz_dir}/pe_fuzz.cpp)
  target_compile_options(peview_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(peview_fuzz PRIVATE -fsanitize=fuzzer)
  set(peview_fuzz_args -runs=0)
else()
  add_executable(peview_fuzz ${peview_fuzz_dir}/pe_fuzz.cpp ${peview_fuzz_dir}/replay_main.cpp)
  set(peview_fuzz_args)
endif()
target_link_libraries(peview_fuzz PRIVATE peview)
add_test(NAME peview_fuzz_replay COMMAND peview_fuzz ${peview_fuzz_args} ${peview_fuzz_dir}/corpus)
