# Fuzz targets.
#
# With -DQDX_FUZZ=ON (clang only; make fuzz uses its own build folder) every object is compiled with
# libFuzzer's coverage instrumentation (-fsanitize=fuzzer-no-link) and ASan + UBSan, so the libraries
# a target reaches are as visible to the fuzzer as the target itself; each target links libFuzzer and
# the `fuzzers` target builds them all. Otherwise each target is linked with a small main that replays
# its committed corpus, and ctest replays that corpus in parts (under the sanitizers in make sanitize).
option(QDX_FUZZ "Build the libFuzzer targets (clang), instrumented for coverage, ASan and UBSan" OFF)
if(QDX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QDX_FUZZ needs clang (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(QDX_SANITIZE)
    message(FATAL_ERROR "QDX_FUZZ brings its own sanitizers; leave QDX_SANITIZE off")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzzers)
endif()

# qdx_fuzz_target(NAME SOURCE file CORPUS folder LIBS libs... [OPTIONS flags...]): the fuzz target
# NAME from SOURCE, which defines LLVMFuzzerTestOneInput, with its committed corpus in CORPUS (both
# relative to the folder); OPTIONS are libFuzzer flags that make fuzz passes to it.
function(qdx_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LIBS;OPTIONS" ${ARGN})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCE})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
  file(GLOB inputs CONFIGURE_DEPENDS ${corpus}/*)
  if(NOT inputs)
    message(FATAL_ERROR "the fuzz target ${name} has no corpus in ${corpus}")
  endif()
  if(QDX_FUZZ)
    add_executable(${name} EXCLUDE_FROM_ALL ${source})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name})
    list(JOIN ARG_OPTIONS " " options)
    set_property(GLOBAL APPEND PROPERTY QDX_FUZZ_TARGETS "${name} $<TARGET_FILE:${name}> ${corpus} ${options}")
  else()
    add_executable(${name} ${source} ${CMAKE_SOURCE_DIR}/tools/fuzz/replay_main.cpp)
    # The corpus is replayed in parts of 40 inputs, so each test stays short under the sanitizers.
    list(SORT inputs)
    list(LENGTH inputs count)
    set(part 0)
    set(start 0)
    while(start LESS count)
      list(SUBLIST inputs ${start} 40 chunk)
      add_test(NAME ${name}_replay_${part} COMMAND ${name} ${chunk})
      math(EXPR part "${part} + 1")
      math(EXPR start "${start} + 40")
    endwhile()
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
endfunction()

# Writes BUILD/fuzzers.txt, one "name binary corpus options..." line per target, which
# tools/fuzz/run.sh reads.
function(qdx_fuzz_write_list)
  if(QDX_FUZZ)
    get_property(targets GLOBAL PROPERTY QDX_FUZZ_TARGETS)
    list(JOIN targets "\n" lines)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${lines}\n")
  endif()
endfunction()
