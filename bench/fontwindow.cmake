# The font window's glyph grid: repainting a full window of cells and scrolling a font of
# 65,536 glyphs page by page, headless, with frames per second.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILL_FONTWINDOW_BENCH_FT REQUIRED IMPORTED_TARGET freetype2)
quill_benchmark(fontwindow_grid_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fontwindow_grid_bench.cpp
          ${PROJECT_SOURCE_DIR}/tests/app/fontwindow/dejavu_font.cpp
  LIBS quill_app_fontwindow PkgConfig::QUILL_FONTWINDOW_BENCH_FT)

# Opening the font information dialog on a DejaVuSans font of the whole Basic Multilingual
# Plane, headless, with the program's dialog resources.
quill_benchmark(fontinfo_open_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fontinfo_open_bench.cpp
          ${PROJECT_SOURCE_DIR}/tests/app/fontwindow/dejavu_font.cpp
  LIBS quill_app_fontwindow PkgConfig::QUILL_FONTWINDOW_BENCH_FT)
quill_add_resources(fontinfo_open_bench SCRIPTS
  ${PROJECT_SOURCE_DIR}/resources/framework.qres
  ${PROJECT_SOURCE_DIR}/resources/preferences.qres
  ${PROJECT_SOURCE_DIR}/resources/fontinfo.qres)

# Hashes of the grid's pages and of the glyph preview images, for checking that a change
# keeps every pixel.
add_executable(fontwindow_grid_dump
  ${CMAKE_CURRENT_LIST_DIR}/fontwindow_grid_dump.cpp
  ${PROJECT_SOURCE_DIR}/tests/app/fontwindow/dejavu_font.cpp)
target_include_directories(fontwindow_grid_dump PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(fontwindow_grid_dump PRIVATE quill_app_fontwindow PkgConfig::QUILL_FONTWINDOW_BENCH_FT)
