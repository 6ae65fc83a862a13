# Font document model: a large document written to the document format and read back.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILL_MODEL_BENCH_DEPS REQUIRED IMPORTED_TARGET freetype2)
quill_benchmark(model_document_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/model_document_bench.cpp
          ${PROJECT_SOURCE_DIR}/tests/model/paths/font_outlines.cpp
  LIBS quill_model_hints quill_model_document PkgConfig::QUILL_MODEL_BENCH_DEPS)
