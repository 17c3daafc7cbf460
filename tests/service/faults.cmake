# Fault injection: a misbehaving content server, a failing cache disk and hostile peers.
add_library(service_fault_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/FaultContentServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FaultTestFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ResourceServerProcess.cpp)
target_include_directories(service_fault_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(service_fault_support PUBLIC launcher_hashdict launcher_testing Threads::Threads)

launcher_add_test(NAME service_fault_test LABEL process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaultInjectionTest.cpp
    LIBRARIES launcher_service launcher_game_client service_fault_support)

launcher_add_test(NAME service_hostile_process_test LABEL process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HostilePeerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CacheDiskFaultTest.cpp
    LIBRARIES launcher_game_client service_fault_support
    DEPENDS resource-server)
