# The three programs, named as the sibling launchers expect them in the program folder. A program
# whose window library is not there yet is left out.
foreach(row "Quendrix|quendrix|workbench_qt" "CorvexPalvero|corvexpalvero|peview_qt" "Scrivant|scrivant|editor_qt")
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 program)
  list(GET fields 1 source)
  list(GET fields 2 window_library)
  if(TARGET ${window_library})
    add_executable(${program} ${CMAKE_CURRENT_LIST_DIR}/${source}.cpp)
    target_link_libraries(${program} PRIVATE ${window_library} platform_qt)
  endif()
endforeach()
