# The PE fuzz target: the reader and every view over arbitrary bytes (cmake/Fuzz.cmake). Inputs are
# kept to 16 KB while fuzzing, where the structures are explored at a useful speed; the large files
# of the corpus (the slow shapes) are replayed whole by ctest.
qdx_fuzz_target(peview_fuzz SOURCE fuzz/pe_fuzz.cpp CORPUS fuzz/corpus LIBS peview OPTIONS -max_len=16384)
