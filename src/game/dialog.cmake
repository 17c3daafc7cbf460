# The game window's decisions, free of widgets: layout, frame, hit test, states, input filter,
# button menu, close prompt, title, the game movie file, and the housekeeping of start with the desktop, the
# notification icon and the relaunch.
include(${PROJECT_SOURCE_DIR}/src/platform/desktop.cmake)

add_library(launcher_game_logic STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AutoRun.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BorderHitTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ButtonMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClosePrompt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConfigIni.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FramePieces.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameButtons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameMovieFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MovieSignature.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameTitle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameWindowStates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InputFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Relaunch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TrayIcon.cpp
)
target_include_directories(launcher_game_logic PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(launcher_game_logic PUBLIC launcher_platform_desktop launcher_platform
                                                 launcher_settings launcher_moviecipher launcher_support
                                                 Qt6::Core)
