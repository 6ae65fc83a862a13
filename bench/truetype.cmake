# TrueType generation of DejaVuSans, against FontForge's generate() in the same run.
if(TARGET quill_fontlib_formats)
  quill_benchmark(truetype_generate_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/truetype_generate_bench.cpp
    LIBS quill_truetype quill_fontlib_formats)
  target_compile_definitions(truetype_generate_bench PRIVATE
    QUILL_TT_GENERATE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/truetype_generate_fontforge.py")
endif()

# The library's TrueType autohinting of DejaVuSans beside ttfautohint in the same run, and how
# crisp FreeType renders both at text sizes.
if(TARGET quill_fontlib_formats)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(QUILL_TT_AUTOHINT_BENCH_FT REQUIRED IMPORTED_TARGET freetype2)
  quill_benchmark(truetype_autohint_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/truetype_autohint_bench.cpp
    LIBS quill_truetype quill_fontlib_formats PkgConfig::QUILL_TT_AUTOHINT_BENCH_FT)
endif()
