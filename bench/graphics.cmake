# Graphics state: filling every glyph of a real font, beside FreeType's own rasteriser.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILL_GRAPHICS_BENCH_FT REQUIRED IMPORTED_TARGET freetype2)
quill_benchmark(graphics_fill_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_fill_bench.cpp
  LIBS quill_postscript_graphics PkgConfig::QUILL_GRAPHICS_BENCH_FT)

# A hash of every glyph's fills and masks, to compare the rasteriser's results before and after
# a change.
add_executable(graphics_fill_dump ${CMAKE_CURRENT_LIST_DIR}/graphics_fill_dump.cpp)
target_include_directories(graphics_fill_dump PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(graphics_fill_dump PRIVATE quill_postscript_graphics PkgConfig::QUILL_GRAPHICS_BENCH_FT)
