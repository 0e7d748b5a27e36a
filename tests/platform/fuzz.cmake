# The codec's and the text model's fuzz targets (cmake/Fuzz.cmake).
qdx_fuzz_target(cp932_fuzz SOURCE cp932_fuzz/cp932_fuzz.cpp CORPUS cp932_fuzz/corpus LIBS platform)
qdx_fuzz_target(text_model_fuzz SOURCE text_model_fuzz/text_model_fuzz.cpp CORPUS text_model_fuzz/corpus LIBS platform)
