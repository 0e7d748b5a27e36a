# The viewer's fuzz target: the loaded file opened as the window opens it, the header views into the
# panes and one long view, chosen by the DOS header's checksum byte (cmake/Fuzz.cmake). It replays
# the PE reader's corpora (tests/pe/fuzz), whose inputs are named NAME-viewK for each long view;
# peview_fuzz keeps inputs to 4 KB and peview_fuzz_large takes the slow shapes up to 64 KB, a run
# over 2 s failing, as the reader's targets do (tests/pe/fuzz.cmake says why).
qdx_fuzz_target(peview_fuzz SOURCE fuzz/viewer_fuzz.cpp CORPUS ../pe/fuzz/corpus LIBS peview pe_tests_support OPTIONS -max_len=4096)
qdx_fuzz_target(peview_fuzz_large SOURCE fuzz/viewer_fuzz.cpp CORPUS ../pe/fuzz/corpus_large LIBS peview pe_tests_support
                OPTIONS -max_len=65536 -timeout=2)
