include_guard(GLOBAL)

# launcher_add_test(NAME name LABEL unit|process|window|e2e
#                   SOURCES files... [LIBRARIES targets...] [MAIN gtest|qt|own]
#                 | COMMAND program arguments...
#                   [DEPENDS targets...] [ENVIRONMENT NAME=value...] [TIMEOUT seconds])
#
# The one way to register a test. With SOURCES it builds a GoogleTest executable into
# build/tests and registers each of its tests with ctest when ctest runs; with COMMAND it
# registers one script test (exit code 77 means skipped). The target `test_programs` builds every
# test program and the DEPENDS targets they run.
#
# LABEL says what a test needs, so that scripts/test.sh can choose runs by label:
#   unit     only the code under test, in its own process
#   process  starts other programs or servers on loopback ports
#   window   needs an X display: it runs on an Xvfb of its own (tests/testing/own_display.py),
#            so window tests run side by side without sharing a pointer, focus or hot key
#   e2e      the whole client with the demo servers, on displays it makes itself
#
# MAIN picks the entry point: `gtest` (default) GoogleTest's own, `qt` one that runs the tests
# inside a QApplication (tests/testing/QtTestMain.cpp; on the offscreen platform unless the LABEL
# is window), `own` one among the SOURCES. Tests find the built executables through
# LAUNCHER_BIN_DIR and the source tree through the macro LAUNCHER_SOURCE_DIR.
set(LAUNCHER_TEST_LABELS unit process window e2e)
find_program(LAUNCHER_TEST_ENV env REQUIRED)
find_program(LAUNCHER_TEST_PYTHON NAMES python3 HINTS /usr/bin REQUIRED)

function(launcher_add_test)
    cmake_parse_arguments(ARG "" "NAME;LABEL;MAIN;TIMEOUT"
                          "SOURCES;LIBRARIES;COMMAND;DEPENDS;ENVIRONMENT" ${ARGN})
    if(NOT ARG_NAME OR ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR
                "launcher_add_test: NAME missing or unknown words ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT ARG_LABEL IN_LIST LAUNCHER_TEST_LABELS)
        message(FATAL_ERROR
                "launcher_add_test(${ARG_NAME}): LABEL is one of ${LAUNCHER_TEST_LABELS}")
    endif()
    if((ARG_SOURCES AND ARG_COMMAND) OR NOT (ARG_SOURCES OR ARG_COMMAND))
        message(FATAL_ERROR "launcher_add_test(${ARG_NAME}): either SOURCES or COMMAND")
    endif()

    # Every test runs through env (one mechanism for all its variables); a window test on a
    # display of its own, unit and process tests without one.
    set(runner)
    if(ARG_LABEL STREQUAL "window")
        list(APPEND runner ${LAUNCHER_TEST_PYTHON}
                           ${PROJECT_SOURCE_DIR}/tests/testing/own_display.py)
    endif()
    list(APPEND runner ${LAUNCHER_TEST_ENV})
    if(ARG_LABEL MATCHES "^(unit|process)$")
        list(APPEND runner -u DISPLAY)
    endif()
    list(APPEND runner LAUNCHER_BIN_DIR=${CMAKE_BINARY_DIR}/bin ${ARG_ENVIRONMENT})
    # Without the timings of an earlier run, ctest starts the costlier tests first, so that the
    # long end-to-end and window tests do not trail at the end of a parallel run.
    set(cost_e2e 100)
    set(cost_window 10)
    set(cost_process 1)
    set(cost_unit 0)
    set(properties LABELS ${ARG_LABEL} COST ${cost_${ARG_LABEL}})
    if(ARG_TIMEOUT)
        list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
    endif()

    if(ARG_COMMAND)
        add_test(NAME ${ARG_NAME} COMMAND ${runner} ${ARG_COMMAND})
        set_tests_properties(${ARG_NAME} PROPERTIES ${properties} SKIP_RETURN_CODE 77)
        add_custom_target(${ARG_NAME}_programs)
        if(ARG_DEPENDS)
            add_dependencies(${ARG_NAME}_programs ${ARG_DEPENDS})
        endif()
        set_property(GLOBAL APPEND PROPERTY LAUNCHER_TEST_TARGETS ${ARG_NAME}_programs)
        return()
    endif()

    if(NOT ARG_MAIN)
        set(ARG_MAIN gtest)
    endif()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} GTest::gtest)
    if(ARG_MAIN STREQUAL "gtest")
        target_link_libraries(${ARG_NAME} PRIVATE GTest::gtest_main)
    elseif(ARG_MAIN STREQUAL "qt")
        target_link_libraries(${ARG_NAME} PRIVATE launcher_qt_test_main Qt6::Widgets)
    elseif(NOT ARG_MAIN STREQUAL "own")
        message(FATAL_ERROR "launcher_add_test(${ARG_NAME}): MAIN is gtest, qt or own")
    endif()
    target_compile_definitions(${ARG_NAME} PRIVATE LAUNCHER_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(${ARG_NAME} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        CROSSCOMPILING_EMULATOR "${runner}")
    if(ARG_DEPENDS)
        add_dependencies(${ARG_NAME} ${ARG_DEPENDS})
    endif()
    set_property(GLOBAL APPEND PROPERTY LAUNCHER_TEST_TARGETS ${ARG_NAME})
    # Listing the tests of a program with a web engine starts it first: slow in the sanitized
    # builds on a busy machine. Parameterised tests keep the names their suites give each case.
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()
