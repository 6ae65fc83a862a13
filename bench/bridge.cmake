# The document bridge: every URW base 35 font written as PFB from its document (sent to the
# library and written by its Type 1 generation), against FontForge's generate() in the same run.
quill_benchmark(bridge_type1_write_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bridge_type1_write_bench.cpp
  LIBS quill_bridge)
target_compile_definitions(bridge_type1_write_bench PRIVATE
  QUILL_TYPE1_WRITE_FONTFORGE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/bridge_type1_write_fontforge.py")
