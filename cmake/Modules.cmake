# Helpers that keep the per-folder build files short.

# qdx_include_rules(NAME FOLDER DEPS...): the project folders NAME's sources may include headers of
# are FOLDER and, through each library of DEPS, the folders that one may include; the test
# include_rules_NAME fails on any other (cmake/IncludeRules.cmake), and on a Qt header outside qt/.
# A library's folders are kept for the libraries built on it: the rule follows the DEPS lists.
function(qdx_include_rules name folder)
  set(allowed ${folder})
  foreach(dep ${ARGN})
    string(REGEX REPLACE "_qt$" "" dep "${dep}")
    get_property(dep_allowed GLOBAL PROPERTY qdx_includes_${dep})
    list(APPEND allowed ${dep_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY qdx_includes_${name} ${allowed})
  string(REPLACE ";" "," allowed_text "${allowed}")
  add_test(NAME include_rules_${name}
           COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR} -DNAME=${name} -DALLOWED=${allowed_text}
                   -P ${CMAKE_SOURCE_DIR}/cmake/IncludeRules.cmake)
endfunction()
#
# qdx_module(NAME DEPS...): a library NAME from the folder's *.cpp files, which include no Qt header,
# and, when the folder has a qt/ subfolder, a library NAME_qt from qt/*.cpp (widgets, dialogs, the Qt
# implementations of the platform layer) that links NAME and Qt.
function(qdx_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;QT_DEPS" ${ARGN})
  file(GLOB core_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT core_sources)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR} holds no .cpp file for the library ${name}")
  endif()
  add_library(${name} STATIC ${core_sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  qdx_include_rules(${name} ${name} ${ARG_DEPS} ${ARG_QT_DEPS})
  if(QDX_TOOLKIT_FREE)
    return()
  endif()
  file(GLOB qt_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/qt/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt/*.h ${CMAKE_CURRENT_SOURCE_DIR}/qt/*.qrc)
  if(qt_sources)
    foreach(dep ${ARG_QT_DEPS})
      if(dep MATCHES "_qt$" AND NOT TARGET ${dep})
        message(FATAL_ERROR "${name}_qt links ${dep}, which is not defined (is its folder built before this one?)")
      endif()
    endforeach()
    add_library(${name}_qt STATIC ${qt_sources})
    target_link_libraries(${name}_qt PUBLIC ${name} ${ARG_QT_DEPS}
                          Qt6::Widgets Qt6::Gui Qt6::Core Qt6::PrintSupport Qt6::Network)
  elseif(ARG_QT_DEPS)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/qt holds no source for the library ${name}_qt")
  endif()
endfunction()

# qdx_tests(NAME LIBS...): one GoogleTest program NAME from the folder's *_test.cpp files (with the
# library NAME_support from support/*.cpp, when there are any), and one Qt Test program per
# qt/*_test.cpp file, run on the offscreen platform. Every *.cmake file of the folder is included
# afterwards (golden cases, fuzz replays).
function(qdx_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;QT_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(sources)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    # The folder's support/*.cpp as the library NAME_support, which the tests of other folders (and
    # the benchmarks) that need the same helpers link.
    file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    # A test may also name its folder's helpers from the folder itself ("support/temp_dir.h").
    qdx_include_rules(${name} "${folder};support" ${ARG_LIBS} ${ARG_QT_LIBS})
    if(support)
      qdx_include_rules(${name}_support "${folder};support" ${ARG_LIBS})
      add_library(${name}_support STATIC ${support})
      target_link_libraries(${name}_support PUBLIC ${ARG_LIBS} GTest::gtest)
      target_include_directories(${name}_support PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
      target_link_libraries(${name} PRIVATE ${name}_support)
    endif()
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE QDX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  file(GLOB qt_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qt/*_test.cpp)
  if(QDX_TOOLKIT_FREE)
    set(qt_tests)
  endif()
  foreach(src ${qt_tests})
    get_filename_component(base ${src} NAME_WE)
    set(exe ${name}_${base})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${ARG_QT_LIBS} Qt6::Test Qt6::Widgets)
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${exe} PRIVATE QDX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}")
    add_test(NAME ${exe} COMMAND ${exe})
    # Qt keeps caches alive until exit; leak reports there are the toolkit's, not ours.
    set_tests_properties(${exe} PROPERTIES ENVIRONMENT
                         "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${exe}")
  endforeach()
  file(GLOB extras CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(extra ${extras})
    # Without the toolkit only the fuzz replays run: the other extras drive the programs and test
    # drivers from host scripts (Python, cmake -P), which would start the target's binaries directly.
    if(QDX_TOOLKIT_FREE AND NOT extra MATCHES "fuzz\\.cmake$")
      continue()
    endif()
    include(${extra})
  endforeach()
endfunction()

# qdx_speed_critical(TARGET...): libraries a script run or a large text goes through call after call
# in many small functions across their files; optimized builds compile them at -O3 and optimize them
# at link time, so those calls are inlined across files. Every program that links them has their
# link-time code optimized at its own link (the compiler's linker plugin sees it); quendrix-run, whose
# runs the benchmarks time, also passes itself here so that its own code joins in. Builds for the
# sanitizers and the fuzzer keep the common flags: their instrumentation and link-time optimization
# do not mix well.
function(qdx_speed_critical)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" OR QDX_SANITIZE OR QDX_FUZZ)
    return()
  endif()
  include(CheckIPOSupported)
  check_ipo_supported(RESULT ipo LANGUAGES CXX)
  foreach(target ${ARGN})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O3>)
    endif()
    if(ipo)
      set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION_RELEASE ON
                                                 INTERPROCEDURAL_OPTIMIZATION_RELWITHDEBINFO ON)
    endif()
  endforeach()
endfunction()
