# Fuzz targets of the application's font files: PFM files, AFM and metrics-file text, the
# segments of PFB files, PostScript fonts run through the interpreter, and TrueType fonts and
# their metrics.
if(TARGET quill_app_fontio)
  quill_fuzz_target(app_fontio_pfm
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/fontio/fuzz/pfm_read_fuzz.cpp
    LIBS quill_app_fontio)
  quill_fuzz_target(app_fontio_afm
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/fontio/fuzz/afm_read_fuzz.cpp
    LIBS quill_app_fontio)
  quill_fuzz_target(app_fontio_pfb
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/fontio/fuzz/pc_font_filter_fuzz.cpp
    LIBS quill_app_fontio)
  quill_fuzz_target(app_fontio_psfont
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/fontio/fuzz/ps_font_read_fuzz.cpp
    LIBS quill_app_fontio)
  quill_fuzz_target(app_fontio_truetype_font
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/fontio/fuzz/truetype_font_read_fuzz.cpp
    LIBS quill_app_fontio)
  quill_fuzz_target(app_fontio_truetype_metrics
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/fontio/fuzz/truetype_metrics_read_fuzz.cpp
    LIBS quill_app_fontio)
endif()
