# launcher_add_test(NAME SOURCES... LIBS ...): one GoogleTest executable registered with ctest.
# Tests find the built executables through the environment variable LAUNCHER_BIN_DIR and the
# source tree through the macro LAUNCHER_SOURCE_DIR. (gtest_discover_tests passes one environment
# entry only: a list in ENVIRONMENT is split into separate properties.) The target `test_programs`
# builds every such executable.
function(launcher_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE LAUNCHER_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_property(GLOBAL APPEND PROPERTY LAUNCHER_TEST_TARGETS ${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "LAUNCHER_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
