# quill_test_costs(): gives each test of the calling folder that tests/test_costs.txt lists the
# cost written there, so that CTest starts the longest tests first on a build it has not run
# before. Called at the end of a folder's CMakeLists.txt, after its tests are added.
function(quill_test_costs)
  set(table ${PROJECT_SOURCE_DIR}/tests/test_costs.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} lines REGEX "^[^#]")
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([A-Za-z0-9_]+) ([0-9]+)$")
      message(FATAL_ERROR "${table}: \"${line}\" is not a test's name and its seconds")
    endif()
    if(CMAKE_MATCH_1 IN_LIST tests)
      set_tests_properties(${CMAKE_MATCH_1} PROPERTIES COST ${CMAKE_MATCH_2})
    endif()
  endforeach()
endfunction()
