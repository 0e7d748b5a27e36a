# The script engine's fuzz target (cmake/Fuzz.cmake).
qdx_fuzz_target(engine_fuzz SOURCE fuzz/engine_fuzz.cpp CORPUS fuzz/corpus LIBS engine platform)
