include_guard(GLOBAL)

# launcher_add_qt_test(NAME SOURCES... LIBS... [ENVIRONMENT var=value...] [RESOURCE_LOCK name]):
# a GoogleTest executable for widget tests with a main that creates the QApplication. Without
# QT_QPA_PLATFORM in ENVIRONMENT the tests use the X display in DISPLAY, or the offscreen platform
# when there is none.
function(launcher_add_qt_test name)
    cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/QtTestMain.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets GTest::gtest)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(properties ENVIRONMENT
        "LAUNCHER_BIN_DIR=${CMAKE_BINARY_DIR}/bin;LAUNCHER_SOURCE_DIR=${CMAKE_SOURCE_DIR};${ARG_ENVIRONMENT}")
    if(ARG_RESOURCE_LOCK)
        list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()
