# Curve engine: overlap removal, stroking and fitting over every glyph of a real font.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILL_GEOMETRY_BENCH_FT REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(QUILL_GEOMETRY_BENCH_CLIPPER REQUIRED IMPORTED_TARGET polyclipping)
quill_benchmark(geometry_overlap_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/geometry_overlap_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/geometry/glyph_outlines.cpp
  LIBS quill_geometry PkgConfig::QUILL_GEOMETRY_BENCH_FT)
quill_benchmark(geometry_stroke_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/geometry_stroke_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/geometry/glyph_outlines.cpp
  LIBS quill_geometry PkgConfig::QUILL_GEOMETRY_BENCH_FT PkgConfig::QUILL_GEOMETRY_BENCH_CLIPPER)
quill_benchmark(geometry_fit_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/geometry_fit_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/geometry/glyph_outlines.cpp
  LIBS quill_geometry PkgConfig::QUILL_GEOMETRY_BENCH_FT)
