# The game window: a thin view over the game logic, the Flash player and the movie bridge.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(launcher_game_window STATIC ${CMAKE_CURRENT_LIST_DIR}/CGameDialog.cpp)
target_include_directories(launcher_game_window PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(launcher_game_window PUBLIC launcher_game_logic launcher_flash launcher_bridge
                                                  launcher_skin launcher_platform launcher_platform_hotkey
                                                  Qt6::Widgets)
