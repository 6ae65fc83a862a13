# Outline window: redrawing the outline view of a 300-point glyph at three zoom levels.
quill_benchmark(outline_view_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/outline_view_bench.cpp
  LIBS quill_app_outline)
