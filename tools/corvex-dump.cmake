# corvex-dump: loads a file through the viewer's model and prints the text of the requested views.
add_executable(corvex-dump ${CMAKE_CURRENT_LIST_DIR}/corvex_dump/main.cpp)
target_link_libraries(corvex-dump PRIVATE peview)
