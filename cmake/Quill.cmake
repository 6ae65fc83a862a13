# Helpers shared by every folder's CMakeLists.txt.

# quill_library(<name> [BATCHED] <sources...>): the folder's static library. Headers are
# included from the project root ("runtime/core/failure.h"). A BATCHED library's C++ sources
# are compiled in batches of QUILL_LIBRARY_BATCH_SIZE where QUILL_LIBRARY_BATCHES is on (the
# test configurations), so its file-local names (anonymous namespaces, static functions,
# internal constants, macros left defined) must differ from file to file, and none of its
# files may leave a namespace-wide using-directive that changes what a later file's names
# mean. Release builds keep one object per source for benchmarks and profiles.
function(quill_library name)
  cmake_parse_arguments(L "BATCHED" "" "" ${ARGN})
  set(sources ${L_UNPARSED_ARGUMENTS})
  if(L_BATCHED AND QUILL_LIBRARY_BATCHES)
    quill_batches(${name} ${QUILL_LIBRARY_BATCH_SIZE} sources ${sources})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# quill_batches(<name> <size> <out-var> <sources...>): the C++ sources of the project tree
# grouped, in the order given, into batch files of <size> in the build folder, each including
# its members by their path from the project root, so that the headers they share (gtest.h
# and gmock.h for tests, about 100,000 lines; the standard library and the project's own for
# the libraries) are parsed once per batch rather than once per file. The batch files name
# no absolute path, so ccache shares their objects between checkouts. Other sources, and
# sources generated into the build folder, are passed through as they are.
function(quill_batches name size out_var)
  set(batched)
  set(passed)
  foreach(source IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
               OUTPUT_VARIABLE absolute)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${absolute} NORMALIZE in_project)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${absolute} NORMALIZE in_build)
    if(source MATCHES "\\.cpp$" AND in_project AND NOT in_build)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${absolute})
      list(APPEND batched ${relative})
    else()
      list(APPEND passed ${source})
    endif()
  endforeach()
  set(index 0)
  set(count 0)
  set(content "")
  list(LENGTH batched total)
  foreach(relative IN LISTS batched)
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR total "${total} - 1")
    if(count EQUAL size OR total EQUAL 0)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/${name}_batch_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
      list(APPEND passed ${batch})
      math(EXPR index "${index} + 1")
      set(count 0)
      set(content "")
    endif()
  endforeach()
  set(${out_var} ${passed} PARENT_SCOPE)
endfunction()

# quill_test(<name> SOURCES <files...> LIBS <libs...>): one test executable per folder,
# registered with CTest as a single test. Tests find fixtures through QUILL_TEST_DATA.
function(quill_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  set(sources ${T_SOURCES})
  if(QUILL_TEST_BATCHES)
    # File-local names of a folder's tests must differ from file to file.
    quill_batches(${name} 8 sources ${T_SOURCES})
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quill_test_main)
  target_compile_definitions(${name} PRIVATE
    QUILL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    QUILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  quill_test_processor_share(${name} COMPUTE)
endfunction()

# CTest runs the tests side by side by the share of a processor each keeps busy, counted in
# halves: a test that computes takes a whole processor (two halves). The pool, written by
# quill_test_processor_pool(), holds two halves for every processor the configure step may run
# on, so computing tests never outnumber the processors. A test that drives the program under
# Xvfb (SCREEN) spends most of its time waiting for the program to answer (the road tests wait
# for what they check, and the program hands each key to the window that has the focus as it
# reads the key), so two of them share a processor.
function(quill_test_processor_share test kind)
  if(kind STREQUAL "COMPUTE")
    set(halves 2)
  elseif(kind STREQUAL "SCREEN")
    set(halves 1)
  else()
    message(FATAL_ERROR "quill_test_processor_share: ${kind} is neither COMPUTE nor SCREEN")
  endif()
  set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS "processor_halves:${halves}")
endfunction()

# quill_test_processor_pool(): writes the pool of processor halves for this build folder and
# names it to CTest. The processors are those `nproc` sees, so a configure step pinned to two
# cores (taskset) schedules the tests for two.
function(quill_test_processor_pool)
  execute_process(COMMAND nproc OUTPUT_VARIABLE processors OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed)
  if(failed OR NOT processors MATCHES "^[1-9][0-9]*$")
    cmake_host_system_information(RESULT processors QUERY NUMBER_OF_LOGICAL_CORES)
  endif()
  math(EXPR halves "${processors} * 2")
  set(pool ${CMAKE_BINARY_DIR}/test_processor_pool.json)
  file(WRITE ${pool} "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"processor_halves\": "
                     "[{\"id\": \"0\", \"slots\": ${halves}}]}]}\n")
  set(CTEST_RESOURCE_SPEC_FILE ${pool} PARENT_SCOPE)
endfunction()

# quill_fuzz_target(<name> SOURCES <files...> LIBS <libs...>): a libFuzzer entry point
# (LLVMFuzzerTestOneInput). With QUILL_LIBFUZZER it is an executable linked with libFuzzer for
# long runs (scripts/fuzz). Elsewhere <name> is an object library whose entry point is renamed
# quill_fuzz_<name>, and quill_fuzz_replays() links it into a replay executable that runs it
# over its seed corpus tests/fuzz/corpus/<name>/ as the CTest test <name>_replay.
function(quill_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(QUILL_LIBFUZZER)
    add_executable(${name} ${F_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_library(${name} OBJECT ${F_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${F_LIBS})
    target_compile_definitions(${name} PRIVATE LLVMFuzzerTestOneInput=quill_fuzz_${name})
    set_property(GLOBAL APPEND PROPERTY QUILL_FUZZ_TARGETS ${name})
  endif()
endfunction()

# quill_fuzz_replays(): the replay executables of every quill_fuzz_target so far, and one CTest
# test per target. Targets share one executable, so the seed replays cost one link instead of
# one per target. A target that changes its whole process gets an executable of its own, so
# that no other target runs under its change: one with resources of its own
# (quill_add_resources), which registers them at start-up, or one that sets the sanitizers'
# options (__asan_default_options turning off leak detection, suppressions). Each executable
# holds a table from target name to entry point, and its first argument names the target.
function(quill_fuzz_replays)
  get_property(targets GLOBAL PROPERTY QUILL_FUZZ_TARGETS)
  set(shared)
  foreach(name IN LISTS targets)
    get_target_property(sources ${name} SOURCES)
    set(alone FALSE)
    if("${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp" IN_LIST sources)
      set(alone TRUE)
    endif()
    foreach(source IN LISTS sources)
      if(EXISTS ${source})
        file(STRINGS ${source} options REGEX "__(asan|lsan|ubsan)_default_")
        if(options)
          set(alone TRUE)
        endif()
      endif()
    endforeach()
    if(alone)
      quill_fuzz_replay_executable(quill_fuzz_replay_${name} ${name})
    else()
      list(APPEND shared ${name})
    endif()
  endforeach()
  quill_fuzz_replay_executable(quill_fuzz_replays ${shared})
endfunction()

# quill_fuzz_replay_executable(<executable> <targets...>): the replay driver linked with the
# targets' objects and the table of their entry points.
function(quill_fuzz_replay_executable executable)
  set(declarations "")
  set(rows "")
  foreach(name IN LISTS ARGN)
    string(APPEND declarations
           "extern \"C\" int quill_fuzz_${name}(const uint8_t* data, size_t size);\n")
    string(APPEND rows "    {\"${name}\", quill_fuzz_${name}},\n")
    add_test(NAME ${name}_replay
             COMMAND ${executable} ${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
    quill_test_processor_share(${name}_replay COMPUTE)
  endforeach()
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${executable}_table.cpp)
  file(CONFIGURE OUTPUT ${table} CONTENT
"// The fuzz targets this replay executable runs, by name. Generated by quill_fuzz_replays().
#include \"tests/fuzz/replay_table.h\"

@declarations@
const FuzzEntry kFuzzEntries[] = {
@rows@};
const size_t kFuzzEntryCount = sizeof kFuzzEntries / sizeof kFuzzEntries[0];
" @ONLY)
  add_executable(${executable} ${table})
  target_include_directories(${executable} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${executable} PRIVATE quill_fuzz_replay ${ARGN})
endfunction()

# quill_benchmark(<name> SOURCES <files...> LIBS <libs...>): a Google Benchmark executable
# (release preset only). Benchmarks find real fonts through the installed Debian packages.
function(quill_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main)
endfunction()

# quill_potrace_peer(<target> <sources...>): where configure finds potrace's library and header,
# the target compiles the given sources, links the library and sees QUILL_HAVE_POTRACE=1, to
# compare its results or its speed with potrace's; elsewhere it builds without them.
function(quill_potrace_peer target)
  find_path(QUILL_POTRACE_INCLUDE_DIR potracelib.h)
  find_library(QUILL_POTRACE_LIBRARY potrace)
  if(QUILL_POTRACE_INCLUDE_DIR AND QUILL_POTRACE_LIBRARY)
    target_sources(${target} PRIVATE ${ARGN})
    target_include_directories(${target} SYSTEM PRIVATE ${QUILL_POTRACE_INCLUDE_DIR})
    target_link_libraries(${target} PRIVATE ${QUILL_POTRACE_LIBRARY})
    target_compile_definitions(${target} PRIVATE QUILL_HAVE_POTRACE=1)
  else()
    message(STATUS "libpotrace not found: ${target} is built without the comparison with potrace")
  endif()
endfunction()
