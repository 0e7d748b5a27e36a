# quendrix-run: runs one script through the engine with the headless host (the base of the engine's
# golden tests).
add_executable(quendrix-run ${CMAKE_CURRENT_LIST_DIR}/quendrix_run/main.cpp)
target_link_libraries(quendrix-run PRIVATE engine platform)
# its link optimizes the engine and the text model across their files
qdx_speed_critical(quendrix-run)
