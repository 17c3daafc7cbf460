# Hash dictionary, session server and file service tests.
launcher_add_test(NAME service_hashdict_test LABEL unit
    SOURCES Crc32Test.cpp FileHashTest.cpp HashDictionaryTest.cpp HashKeyTest.cpp
    LIBRARIES launcher_hashdict)
launcher_add_test(NAME service_moviecipher_test LABEL unit
    SOURCES GameMovieCipherTest.cpp MovieBlockDecryptionTest.cpp
    LIBRARIES launcher_moviecipher)

add_library(service_test_support STATIC ContentServer.cpp)
target_include_directories(service_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(service_test_support PUBLIC launcher_support launcher_testing Threads::Threads)

launcher_add_test(NAME service_session_test LABEL process
    SOURCES SessionServerTest.cpp SessionLingerTest.cpp FileServiceTest.cpp CacheHitTest.cpp
            VerifiedFileMemoTest.cpp ResourceAddressTest.cpp ResourceNameTest.cpp
            ClientTagDeadlineTest.cpp
    LIBRARIES launcher_service launcher_game_client service_test_support)

launcher_add_test(NAME service_tools_test LABEL process
    SOURCES ContentToolsTest.cpp
    LIBRARIES launcher_hashdict launcher_moviecipher launcher_game_client service_test_support
              PkgConfig::LIBZIP
    DEPENDS resource-server launcher-content)
