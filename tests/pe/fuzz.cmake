# The PE reader's fuzz target: the file, the header dumps and one long dump over arbitrary bytes, the
# long dump chosen by the DOS header's checksum byte; the corpus holds each named file once for every
# long view (NAME-viewK) (cmake/Fuzz.cmake). The viewer's target (tests/peview/fuzz.cmake) replays the
# same corpora through its views, the resource dialog and the listing.
#
# Two configurations of the one target. pe_fuzz keeps inputs to 4 KB: every structure the dumps read
# (headers, directories, sixteen sections, three resource levels) fits, and small inputs run fast and
# find the structures' edges soonest. But a file that costs work out of proportion to its size needs
# room to repeat entries (hundreds of entries naming one directory, long thunk tables): pe_fuzz_large
# takes inputs up to 64 KB, starting from the slow shapes (corpus_large), and counts a run over 2 s as
# a failure, so work the file's size does not bound shows as a timeout.
qdx_fuzz_target(pe_fuzz SOURCE fuzz/pe_fuzz.cpp CORPUS fuzz/corpus LIBS pe_tests_support OPTIONS -max_len=4096)
qdx_fuzz_target(pe_fuzz_large SOURCE fuzz/pe_fuzz.cpp CORPUS fuzz/corpus_large LIBS pe_tests_support
                OPTIONS -max_len=65536 -timeout=2)
