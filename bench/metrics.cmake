# The metrics window's line: relayout after one keystroke in a long text line.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILL_METRICS_BENCH_FT REQUIRED IMPORTED_TARGET freetype2)
quill_benchmark(metrics_line_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/metrics_line_bench.cpp
          ${PROJECT_SOURCE_DIR}/tests/app/fontwindow/dejavu_font.cpp
  LIBS quill_app_metrics PkgConfig::QUILL_METRICS_BENCH_FT)

# The metrics window's glyph line redrawn at the window's size.
quill_benchmark(metrics_redraw_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/metrics_redraw_bench.cpp
          ${PROJECT_SOURCE_DIR}/tests/app/fontwindow/dejavu_font.cpp
  LIBS quill_app_metrics PkgConfig::QUILL_METRICS_BENCH_FT)

# Auto kern of DejaVuSans, A-Z against a-z, raced against FontForge's autoKern.
quill_benchmark(metrics_auto_kern_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/metrics_auto_kern_bench.cpp
          ${PROJECT_SOURCE_DIR}/tests/app/fontwindow/dejavu_font.cpp
  LIBS quill_app_metrics PkgConfig::QUILL_METRICS_BENCH_FT)
target_compile_definitions(metrics_auto_kern_bench PRIVATE
  QUILL_AUTO_KERN_FONTFORGE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/metrics_auto_kern_fontforge.py")
