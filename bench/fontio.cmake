# The program's own TrueType reader of whole fonts, beside FontForge's open() of the same file
# (bench/app_main_road_fontforge.py with the font named).
quill_benchmark(fontio_truetype_read_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fontio_truetype_read_bench.cpp
  LIBS quill_app_fontio)
