# quendrix-run: runs one script through the engine with the headless host (the base of the engine's
# golden tests).
add_executable(quendrix-run ${CMAKE_CURRENT_LIST_DIR}/quendrix_run/main.cpp)
target_link_libraries(quendrix-run PRIVATE engine platform)
# The engine is optimized at link time (src/engine/CMakeLists.txt): so is the driver that runs it.
if(QDX_ENGINE_IPO)
  set_target_properties(quendrix-run PROPERTIES INTERPROCEDURAL_OPTIMIZATION_RELEASE ON
                                                INTERPROCEDURAL_OPTIMIZATION_RELWITHDEBINFO ON)
endif()
