# Character edit road: the Remove overlap command over every glyph of real fonts.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILL_EDIT_BENCH_FT REQUIRED IMPORTED_TARGET freetype2)
quill_benchmark(edit_overlap_command_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/edit_overlap_command_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/geometry/glyph_outlines.cpp
    ${PROJECT_SOURCE_DIR}/tests/model/edit/glyph_outline_paths.cpp
    ${PROJECT_SOURCE_DIR}/tests/model/edit/edit_classes.cpp
  LIBS quill_model_edit quill_app_undo PkgConfig::QUILL_EDIT_BENCH_FT)

# Character edit road: the Transform dialog's rotation, one command per glyph of DejaVuSans.
quill_benchmark(edit_transform_command_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/edit_transform_command_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/geometry/glyph_outlines.cpp
    ${PROJECT_SOURCE_DIR}/tests/model/edit/glyph_outline_paths.cpp
    ${PROJECT_SOURCE_DIR}/tests/model/edit/edit_classes.cpp
  LIBS quill_app_tools quill_app_undo PkgConfig::QUILL_EDIT_BENCH_FT)

# Every point of every glyph after the Transform command, its undo and its redo, to compare the
# command's results before and after a change.
add_executable(edit_transform_dump
  ${CMAKE_CURRENT_LIST_DIR}/edit_transform_dump.cpp
  ${PROJECT_SOURCE_DIR}/tests/geometry/glyph_outlines.cpp
  ${PROJECT_SOURCE_DIR}/tests/model/edit/glyph_outline_paths.cpp
  ${PROJECT_SOURCE_DIR}/tests/model/edit/edit_classes.cpp)
target_include_directories(edit_transform_dump PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(edit_transform_dump PRIVATE quill_app_tools quill_app_undo PkgConfig::QUILL_EDIT_BENCH_FT)
