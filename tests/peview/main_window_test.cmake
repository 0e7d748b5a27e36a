# The window test builds its PE files with the same generator as the other tests.
target_sources(peview_tests_main_window_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support/pe_builder.cpp)
