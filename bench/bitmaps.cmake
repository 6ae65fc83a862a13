# Scan conversion of every glyph of a real font beside FreeType's monochrome renderer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILL_BITMAPS_BENCH_FT REQUIRED IMPORTED_TARGET freetype2)
quill_benchmark(bitmaps_scan_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bitmaps_scan_bench.cpp
          ${PROJECT_SOURCE_DIR}/tests/model/bitmaps/freetype_judge.cpp
  LIBS quill_model_bitmaps PkgConfig::QUILL_BITMAPS_BENCH_FT)

# Auto Trace: tracing and fitting every glyph of DejaVu Sans rendered at 200 pixels per em,
# beside potrace's library on the same bitmaps where configure finds it.
quill_benchmark(bitmaps_autotrace_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bitmaps_autotrace_bench.cpp
  LIBS quill_model_bitmaps PkgConfig::QUILL_BITMAPS_BENCH_FT)
quill_potrace_peer(bitmaps_autotrace_bench ${PROJECT_SOURCE_DIR}/tests/model/bitmaps/potrace_peer.cpp)

# The bitmap window's pixel view redrawn at 64x, as each step of a tool's drag redraws it.
quill_benchmark(bitmaps_view_redraw_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bitmaps_view_redraw_bench.cpp
  LIBS quill_app_bitmaps)

# The strike update of every glyph of DejaVu Sans, read as the program reads it, beside
# FreeType's monochrome rendering of the same glyphs.
quill_benchmark(bitmaps_strike_update_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bitmaps_strike_update_bench.cpp
  LIBS quill_app_fontio quill_model_bitmaps quill_bytes PkgConfig::QUILL_BITMAPS_BENCH_FT)
