# The checked reader, the writer and the UTF codec over arbitrary bytes.
quill_fuzz_target(bytes_reader_codec_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/bytes/fuzz_reader_codec.cpp
  LIBS quill_bytes)
