# Desktop services of the game window: XDG folders, the autostart entry, the INI-backed registry
# store, detached processes.
include_guard(GLOBAL)

add_library(launcher_platform_desktop STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AutostartEntry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DetachedProcess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FolderWritable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IniValueFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XdgUserDirs.cpp
)
target_include_directories(launcher_platform_desktop PUBLIC ${PROJECT_SOURCE_DIR}/src)
# The same SimpleIni flavour as the settings reader: UTF-8 bytes kept as they are.
target_compile_definitions(launcher_platform_desktop PUBLIC SI_NO_CONVERSION)
target_link_libraries(launcher_platform_desktop PUBLIC launcher_platform Qt6::Core PkgConfig::SIMPLEINI)
