include_guard(GLOBAL)

# launcher_add_qt_test(NAME SOURCES... LIBS... [OFFSCREEN] [RESOURCE_LOCK name]): a GoogleTest
# executable for widget tests whose main creates the QApplication. OFFSCREEN tests always render
# with the offscreen platform; the others use the X display in DISPLAY, or the offscreen platform
# when there is none (tests that need a display then skip).
function(launcher_add_qt_test name)
    cmake_parse_arguments(ARG "OFFSCREEN" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/QtTestMain.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets GTest::gtest)
    if(ARG_OFFSCREEN)
        target_compile_definitions(${name} PRIVATE LAUNCHER_QT_TEST_OFFSCREEN)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(properties ENVIRONMENT "LAUNCHER_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
    if(ARG_RESOURCE_LOCK)
        list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
    set_property(GLOBAL APPEND PROPERTY LAUNCHER_TEST_TARGETS ${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()
