# The three programs, named as the sibling launchers expect them in the program folder.
foreach(row "Quendrix|quendrix|workbench_qt" "CorvexPalvero|corvexpalvero|peview_qt" "Scrivant|scrivant|editor_qt")
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 program)
  list(GET fields 1 source)
  list(GET fields 2 window_library)
  if(NOT TARGET ${window_library})
    message(FATAL_ERROR "${program} needs the window library ${window_library}, which is not defined")
  endif()
  add_executable(${program} ${CMAKE_CURRENT_LIST_DIR}/${source}.cpp)
  target_link_libraries(${program} PRIVATE ${window_library} platform_qt)
  # Installed side by side, as the sibling starts look for one another in the program's own folder;
  # the test drivers and tools stay in the build tree.
  install(TARGETS ${program} RUNTIME DESTINATION bin)
endforeach()
