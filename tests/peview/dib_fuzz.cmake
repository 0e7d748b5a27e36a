# The bitmap decoder's fuzz target: any header and pixel bytes, every bit depth (cmake/Fuzz.cmake).
# The corpus starts from one small bitmap for each bit depth and header form.
qdx_fuzz_target(dib_fuzz SOURCE dib_fuzz/dib_fuzz.cpp CORPUS dib_fuzz/corpus LIBS peview OPTIONS -max_len=4096)
