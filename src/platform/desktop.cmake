# Desktop services of the game window: XDG folders, the autostart entry, detached processes.
include_guard(GLOBAL)

add_library(launcher_platform_desktop STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AutostartEntry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DetachedProcess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FolderWritable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XdgUserDirs.cpp
)
target_include_directories(launcher_platform_desktop PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(launcher_platform_desktop PUBLIC launcher_platform Qt6::Core)

# The global hot key: a key grab on the X display (no X11 display: nothing is grabbed).
find_package(X11 REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Gui)
add_library(launcher_platform_hotkey STATIC ${CMAKE_CURRENT_LIST_DIR}/GlobalHotKey.cpp)
target_include_directories(launcher_platform_hotkey PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(launcher_platform_hotkey PUBLIC Qt6::Gui PRIVATE X11::X11 X11::xcb)
