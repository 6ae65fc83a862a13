# Helpers shared by every folder's CMakeLists.txt.

# quill_library(<name> <sources...>): the folder's static library. Headers are included
# from the project root ("runtime/core/failure.h").
function(quill_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# quill_test(<name> SOURCES <files...> LIBS <libs...>): one test executable per folder,
# registered with CTest as a single test. Tests find fixtures through QUILL_TEST_DATA.
function(quill_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QUILL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    QUILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# quill_fuzz_target(<name> SOURCES <files...> LIBS <libs...>): a libFuzzer entry point
# (LLVMFuzzerTestOneInput). Normal builds link it with a small driver that replays the seed
# corpus tests/fuzz/corpus/<name>/ as a CTest test; with QUILL_LIBFUZZER it links libFuzzer
# for long runs (scripts/fuzz).
function(quill_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(QUILL_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE quill_fuzz_replay)
    add_test(NAME ${name}_replay
             COMMAND ${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  endif()
endfunction()

# quill_benchmark(<name> SOURCES <files...> LIBS <libs...>): a Google Benchmark executable
# (release preset only). Benchmarks find real fonts through the installed Debian packages.
function(quill_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main)
endfunction()
