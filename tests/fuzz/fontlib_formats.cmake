# Fuzz targets of the font library's file formats.
if(TARGET quill_fontlib_formats)
  quill_fuzz_target(fontlib_type1_read
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/formats/fuzz/type1_read_fuzz.cpp
    LIBS quill_fontlib_formats)
endif()
# The DKF reader (kind 1) and the kind-5 reader share one target source.
if(TARGET quill_fontlib_formats)
  foreach(kind 1 5)
    set(name fontlib_dkf_read)
    if(kind EQUAL 5)
      set(name fontlib_dkf_alt_read)
    endif()
    quill_fuzz_target(${name}
      SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/formats/fuzz/dkf_read_fuzz.cpp
      LIBS quill_fontlib_formats)
    target_compile_definitions(${name} PRIVATE DKF_FUZZ_KIND=${kind})
  endforeach()
  quill_fuzz_target(fontlib_kit_input
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/formats/fuzz/kit_input_fuzz.cpp
    LIBS quill_fontlib_formats)
endif()
