# The generator of the greeting picture (data/greeting.jpg); not run by the build.
if(QDX_TOOLKIT_FREE)
  return()  # it links libjpeg, which the toolkit-free build does without
endif()
add_executable(make_greeting ${CMAKE_CURRENT_LIST_DIR}/greeting/make_greeting.cpp)
target_link_libraries(make_greeting PRIVATE JPEG::JPEG)
