# The PE fuzz target: the reader, the header views and one long view over arbitrary bytes, the long
# view chosen by the DOS header's checksum byte; the corpus holds each named file once for every long
# view (NAME-viewK) (cmake/Fuzz.cmake). Inputs are kept to 4 KB while fuzzing: every structure the
# views read (headers, directories, sixteen sections, three resource levels) fits, while larger inputs
# only repeat entries, and with 16 KB the runs drifted to them at half the speed and found fewer edges
# in the same time. The large files of the corpus (the slow shapes) are replayed whole by ctest.
qdx_fuzz_target(peview_fuzz SOURCE fuzz/pe_fuzz.cpp CORPUS fuzz/corpus LIBS peview OPTIONS -max_len=4096)
