# Command lines handed over by a second start of the program through the instance socket.
quill_fuzz_target(ui_hand_over_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/framework/hand_over_fuzz.cpp
  LIBS quill_ui_framework)

# Tool palette layouts ("TPal" resources).
quill_fuzz_target(ui_palette_layout_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/framework/palette_layout_fuzz.cpp
  LIBS quill_ui_framework)

# Random key and click scripts over a dialog with every item kind of the dialog manager.
quill_fuzz_target(ui_dialog_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/framework/dialog_fuzz.cpp
          ${PROJECT_SOURCE_DIR}/tests/ui/framework/dialog_every_kind.cpp
  LIBS quill_ui_framework)
quill_add_resources(ui_dialog_fuzz SCRIPTS
  ${PROJECT_SOURCE_DIR}/tests/ui/framework/resources/dialogs.qres
  ${PROJECT_SOURCE_DIR}/resources/framework.qres)

# Fonts opened by the TrueType character import: glyph walks, names and the notice trail.
quill_fuzz_target(ui_character_import_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/framework/character_import_fuzz.cpp
  LIBS quill_ui_framework)
