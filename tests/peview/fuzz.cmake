# The PE fuzz target: the reader and every view over arbitrary bytes (cmake/Fuzz.cmake).
qdx_fuzz_target(peview_fuzz SOURCE fuzz/pe_fuzz.cpp CORPUS fuzz/corpus LIBS peview)
