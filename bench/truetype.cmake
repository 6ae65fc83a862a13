# TrueType generation of DejaVuSans, against FontForge's generate() in the same run.
if(TARGET quill_fontlib_formats)
  quill_benchmark(truetype_generate_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/truetype_generate_bench.cpp
    LIBS quill_truetype quill_fontlib_formats)
  target_compile_definitions(truetype_generate_bench PRIVATE
    QUILL_TT_GENERATE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/truetype_generate_fontforge.py")
endif()
