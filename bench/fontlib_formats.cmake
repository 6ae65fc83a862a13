# Font library file formats: reading every URW base 35 Type 1 font, against FreeType and
# fontTools in the same run.
find_package(Freetype REQUIRED)
quill_benchmark(fontlib_type1_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fontlib_type1_bench.cpp
  LIBS quill_fontlib_formats Freetype::Freetype)
target_compile_definitions(fontlib_type1_bench PRIVATE
  QUILL_TYPE1_FONTTOOLS_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/fontlib_type1_fonttools.py")

# Reading every TeX Gyre OpenType font, against fontTools and FontForge in the same run.
quill_benchmark(fontlib_otf_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fontlib_otf_bench.cpp
  LIBS quill_fontlib_formats)
target_compile_definitions(fontlib_otf_bench PRIVATE
  QUILL_OTF_COMPARE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/fontlib_otf_compare.py")

# Writing every TeX Gyre font as DKF and reading it back, against FontForge's .sfd save and
# open of the same fonts in the same run.
quill_benchmark(fontlib_dkf_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fontlib_dkf_bench.cpp
  LIBS quill_fontlib_formats)
target_compile_definitions(fontlib_dkf_bench PRIVATE
  QUILL_DKF_SFD_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/fontlib_dkf_sfd.py")

# Generating OpenType fonts through the font development kit, beside the bare kit and
# FontForge's generate() in the same run.
quill_benchmark(fontlib_otf_generate_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fontlib_otf_generate_bench.cpp
  LIBS quill_fontlib_formats)
target_compile_definitions(fontlib_otf_generate_bench PRIVATE
  QUILL_OTF_GENERATE_FONTFORGE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/fontlib_otf_generate_fontforge.py")
