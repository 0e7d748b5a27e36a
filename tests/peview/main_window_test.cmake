# The window test builds its PE files with the same generator as the other tests.
target_link_libraries(peview_tests_main_window_test PRIVATE pe_tests_support)
