# GoogleTest built from the sources that Debian's libgtest-dev ships, for a build whose target has no
# GoogleTest libraries of its own (the cross-compiled toolkit-free build). Its build defines the same
# GTest:: targets as the installed package.
set(qdx_gtest_source /usr/src/googletest)
if(NOT EXISTS ${qdx_gtest_source}/CMakeLists.txt)
  message(FATAL_ERROR "${qdx_gtest_source} is missing: install libgtest-dev and libgmock-dev (tools/install-deps.sh)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${qdx_gtest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
