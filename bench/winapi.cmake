# Drawing layer: a full repaint of an editor-sized window and its parts.
quill_benchmark(winapi_gdi_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/winapi_gdi_bench.cpp
  LIBS quill_winapi)
