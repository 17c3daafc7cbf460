# launcher_add_test(NAME SOURCES... LIBS ...): one GoogleTest executable registered with ctest.
function(launcher_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "LAUNCHER_BIN_DIR=${CMAKE_BINARY_DIR}/bin;LAUNCHER_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
