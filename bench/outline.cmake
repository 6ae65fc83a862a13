# Outline window: redrawing the outline view of a 300-point glyph at three zoom levels.
quill_benchmark(outline_view_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/outline_view_bench.cpp
  LIBS quill_app_outline)

# Freehand tool: fitting the 2,000 samples of a stroke at mouse-up, against python3-beziers' fit
# of the same points in the same run.
quill_benchmark(tools_freehand_fit_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tools_freehand_fit_bench.cpp
  LIBS quill_app_tools)
target_compile_definitions(tools_freehand_fit_bench PRIVATE
  QUILL_BEZIERS_FIT_SCRIPT="${PROJECT_SOURCE_DIR}/scripts/beziers_fit.py")
