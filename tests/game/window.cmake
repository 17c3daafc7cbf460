# The packaged client's game window.
launcher_add_test(NAME game_window_tests LABEL window
    SOURCES GameWindowTest.cpp
    LIBRARIES launcher_update_testing launcher_x_input Qt6::Core
    DEPENDS Launcher launcher-pack launcher-content launcher_test_movies
    TIMEOUT 900)
target_compile_definitions(game_window_tests PRIVATE
                           LAUNCHER_TEST_MOVIE_DIR="${LAUNCHER_TEST_MOVIE_DIR}")
