# Graphics state: filling every glyph of a real font, beside FreeType's own rasteriser.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILL_GRAPHICS_BENCH_FT REQUIRED IMPORTED_TARGET freetype2)
quill_benchmark(graphics_fill_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_fill_bench.cpp
  LIBS quill_postscript_graphics PkgConfig::QUILL_GRAPHICS_BENCH_FT)
