# Command lines handed over by a second start of the program through the instance socket.
quill_fuzz_target(ui_hand_over_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/framework/hand_over_fuzz.cpp
  LIBS quill_ui_framework)

# Tool palette layouts ("TPal" resources).
quill_fuzz_target(ui_palette_layout_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/framework/palette_layout_fuzz.cpp
  LIBS quill_ui_framework)
