# Session protocol spoken with the game movie: launcher_protocol.
add_library(launcher_protocol STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CustomZRServerClientSocket.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PacketReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PacketWriter.cpp
)
target_include_directories(launcher_protocol PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(launcher_protocol PUBLIC launcher_net)
