# The disassembler's fuzz target: decoding and formatting alone (cmake/Fuzz.cmake).
qdx_fuzz_target(disasm_fuzz SOURCE disasm_fuzz/disasm_fuzz.cpp CORPUS disasm_fuzz/corpus LIBS disasm)
