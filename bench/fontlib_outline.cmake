# Benchmarks of the font library's outline model.
if(TARGET quill_fontlib_outline)
  find_package(Freetype REQUIRED)
  quill_benchmark(fontlib_cubic_to_quadratic
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fontlib_cubic_to_quadratic.cpp
    LIBS quill_fontlib_outline Freetype::Freetype)
  quill_benchmark(fontlib_quadratic_to_cubic
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fontlib_quadratic_to_cubic.cpp
    LIBS quill_fontlib_outline Freetype::Freetype)
endif()
