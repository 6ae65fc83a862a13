# Drawing layer: a full repaint of an editor-sized window and its parts.
quill_benchmark(winapi_gdi_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/winapi_gdi_bench.cpp
  LIBS quill_winapi)

# File drops: a receiver reading every name of a large drop in turn.
quill_benchmark(winapi_drop_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/winapi_drop_bench.cpp
  LIBS quill_winapi)
