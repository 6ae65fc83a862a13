# Resource forks, MacBinary files, font families and bitmap strikes from arbitrary bytes; the
# first byte chooses the reader.
quill_fuzz_target(mac_files_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/mac/fuzz_mac_files.cpp
  LIBS quill_mac)

# Suitcases (MacBinary files whose resource forks hold font families) from arbitrary bytes.
quill_fuzz_target(mac_suitcase_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/mac/fuzz_suitcase.cpp
  LIBS quill_mac)
