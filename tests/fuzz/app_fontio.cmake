# Fuzz targets of the application's metrics import: PFM files, AFM and metrics-file text.
if(TARGET quill_app_fontio)
  quill_fuzz_target(app_fontio_pfm
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/fontio/fuzz/pfm_read_fuzz.cpp
    LIBS quill_app_fontio)
  quill_fuzz_target(app_fontio_afm
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/fontio/fuzz/afm_read_fuzz.cpp
    LIBS quill_app_fontio)
endif()
