# Command lines handed over by a second start of the program through the instance socket.
quill_fuzz_target(ui_hand_over_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/framework/hand_over_fuzz.cpp
  LIBS quill_ui_framework)
