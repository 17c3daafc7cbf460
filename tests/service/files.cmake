# Hash dictionary, session server and file service tests.
launcher_add_test(service_hashdict_test
    SOURCES Crc32Test.cpp FileHashTest.cpp HashDictionaryTest.cpp HashKeyTest.cpp
    LIBS launcher_hashdict)
launcher_add_test(service_moviecipher_test
    SOURCES GameMovieCipherTest.cpp MovieBlockDecryptionTest.cpp LIBS launcher_moviecipher)

add_library(service_test_support STATIC ContentServer.cpp)
target_include_directories(service_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(service_test_support PUBLIC launcher_support launcher_testing Threads::Threads)

launcher_add_test(service_session_test
    SOURCES SessionServerTest.cpp SessionLingerTest.cpp FileServiceTest.cpp CacheHitTest.cpp
            VerifiedFileMemoTest.cpp ResourceAddressTest.cpp ResourceNameTest.cpp
            ClientTagDeadlineTest.cpp
    LIBS launcher_service launcher_game_client service_test_support)

launcher_add_test(service_tools_test
    SOURCES ContentToolsTest.cpp
    LIBS launcher_hashdict launcher_moviecipher launcher_game_client service_test_support
         PkgConfig::LIBZIP)
add_dependencies(service_tools_test resource-server launcher-content)
