# The font library's layout model: a layout turned into feature blocks, against the whole open
# and feaLib's parse of the text.
quill_benchmark(fontlib_feature_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fontlib_feature_bench.cpp
  LIBS quill_fontlib_formats quill_sfnt)
target_compile_definitions(fontlib_feature_bench PRIVATE
  QUILL_FEALIB_PARSE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/fontlib_feature_fealib.py")
