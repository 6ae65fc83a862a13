# Reading TrueType and OpenType files into the table tree.
quill_fuzz_target(truetype_read_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/truetype/fuzz_read_font.cpp
  LIBS quill_truetype)
# A glyph's stored hinting program and the hinting state text through the interpreter.
quill_fuzz_target(truetype_hinting_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/truetype/fuzz_hinting.cpp
  LIBS quill_truetype)
# The 'kern' table in both header forms.
quill_fuzz_target(truetype_kern_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/truetype/fuzz_kern_table.cpp
  LIBS quill_truetype)
# A stored hinting program compiled into TrueType instructions, and raw programs packed.
quill_fuzz_target(truetype_glyph_program_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/truetype/fuzz_glyph_program.cpp
  LIBS quill_truetype)
# The embedded bitmap index, data and scaling tables read, and the strikes read written again.
quill_fuzz_target(truetype_bitmap_tables_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/truetype/fuzz_bitmap_tables.cpp
  LIBS quill_truetype)
