# The preferences file as the program reads it at start-up.
quill_fuzz_target(app_preferences_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/app/preferences/preferences_fuzz.cpp
  LIBS quill_app_preferences)
