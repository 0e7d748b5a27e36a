# The PE fuzz target: the reader, the header views and one long view over arbitrary bytes, the long
# view chosen by the DOS header's checksum byte; the corpus holds each named file once for every long
# view (NAME-viewK) (cmake/Fuzz.cmake).
#
# Two configurations of the one target. peview_fuzz keeps inputs to 4 KB: every structure the views
# read (headers, directories, sixteen sections, three resource levels) fits, and small inputs run
# fast and find the structures' edges soonest. But a file that costs work out of proportion to its
# size needs room to repeat entries (hundreds of entries naming one directory, long thunk tables):
# peview_fuzz_large takes inputs up to 64 KB, starting from the slow shapes (corpus_large), and counts
# a run over 2 s as a failure, so work the file's size does not bound shows as a timeout.
qdx_fuzz_target(peview_fuzz SOURCE fuzz/pe_fuzz.cpp CORPUS fuzz/corpus LIBS peview OPTIONS -max_len=4096)
qdx_fuzz_target(peview_fuzz_large SOURCE fuzz/pe_fuzz.cpp CORPUS fuzz/corpus_large LIBS peview
                OPTIONS -max_len=65536 -timeout=2)
