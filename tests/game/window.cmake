# The packaged client's game window on the X display in DISPLAY (skipped without one).
find_package(X11)
if(X11_FOUND AND X11_XTest_FOUND)
    add_executable(game_window_tests GameWindowTest.cpp FakeKeyboard.cpp
                   ${PROJECT_SOURCE_DIR}/tests/update/XScreen.cpp
                   ${PROJECT_SOURCE_DIR}/tests/launcher/FakePointer.cpp)
    target_include_directories(game_window_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(game_window_tests PRIVATE launcher_update_testing Qt6::Core X11::X11 X11::Xtst
                                                    GTest::gtest GTest::gtest_main)
    target_compile_definitions(game_window_tests PRIVATE
                               LAUNCHER_TEST_MOVIE_DIR="${LAUNCHER_TEST_MOVIE_DIR}")
    set_target_properties(game_window_tests PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(game_window_tests DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "LAUNCHER_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
                   RESOURCE_LOCK x_pointer TIMEOUT 900)
    add_dependencies(game_window_tests Launcher launcher-pack launcher-content launcher_test_movies)
    set_property(GLOBAL APPEND PROPERTY LAUNCHER_TEST_TARGETS game_window_tests)
endif()
