# The sample fitter on arbitrary sample arrays and parameter records.
quill_fuzz_target(model_paths_sample_fit_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/model/paths/sample_fit_fuzz.cpp
  LIBS quill_model_paths)
