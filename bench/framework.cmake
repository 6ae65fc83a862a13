# Window framework: filling every glyph of a real font through a framework canvas with the
# own scan converter, beside FreeType's rasteriser.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILL_FRAMEWORK_BENCH_FT REQUIRED IMPORTED_TARGET freetype2)
quill_benchmark(framework_fill_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/framework_fill_bench.cpp
          ${PROJECT_SOURCE_DIR}/tests/ui/framework/glyph_paths.cpp
  LIBS quill_ui_framework PkgConfig::QUILL_FRAMEWORK_BENCH_FT)
