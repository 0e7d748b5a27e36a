# The window test compares a run in the window with the same run in quendrix-run.
target_compile_definitions(workbench_tests_main_form_test PRIVATE QUENDRIX_RUN="$<TARGET_FILE:quendrix-run>")
add_dependencies(workbench_tests_main_form_test quendrix-run)
