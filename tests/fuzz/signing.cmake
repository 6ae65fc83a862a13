# Fuzz targets of the signing code (readers of certificates, signatures and key files).
quill_fuzz_target(signing_ber_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/signing/ber_fuzz.cpp
  LIBS quill_signing)
quill_fuzz_target(signing_structures_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/signing/structures_fuzz.cpp
  LIBS quill_signing)
quill_fuzz_target(signing_signed_data_base64_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/signing/signed_data_base64_fuzz.cpp
  LIBS quill_signing)
quill_fuzz_target(signing_time_stamp_reply_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/signing/time_stamp_reply_fuzz.cpp
  LIBS quill_signing)
