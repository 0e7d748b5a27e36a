# Differential check of the listing against GNU objdump on code compiled from our own C sources
# (disasm_diff/run.py). Needs the i686-w64-mingw32 cross compiler and binutils (tools/packages.txt).
find_program(QDX_MINGW32_GCC i686-w64-mingw32-gcc)
find_program(QDX_OBJDUMP objdump)
find_package(Python3 COMPONENTS Interpreter)
if(QDX_MINGW32_GCC AND QDX_OBJDUMP AND Python3_Interpreter_FOUND)
  add_test(NAME disasm_objdump_diff
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/disasm_diff/run.py
                   $<TARGET_FILE:corvex-dump> ${CMAKE_BINARY_DIR}/disasm-diff)
else()
  message(WARNING "disasm_objdump_diff skipped: i686-w64-mingw32-gcc, objdump or python3 missing")
endif()
