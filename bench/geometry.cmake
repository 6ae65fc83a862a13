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

# A hash of every glyph's stroke and offset outlines, to compare the stroker's results before
# and after a change.
add_executable(geometry_stroke_dump
  ${CMAKE_CURRENT_LIST_DIR}/geometry_stroke_dump.cpp
  ${PROJECT_SOURCE_DIR}/tests/geometry/glyph_outlines.cpp)
target_include_directories(geometry_stroke_dump PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(geometry_stroke_dump PRIVATE quill_geometry PkgConfig::QUILL_GEOMETRY_BENCH_FT)
