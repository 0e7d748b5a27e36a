# Differential check of the listing against GNU objdump on code compiled from our own C sources
# (disasm_diff/run.py), with the cross compiler and objdump found in cmake/TestTools.cmake.
add_test(NAME disasm_objdump_diff
         COMMAND ${QDX_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/disasm_diff/run.py
                 $<TARGET_FILE:corvex-dump> ${CMAKE_BINARY_DIR}/disasm-diff)
