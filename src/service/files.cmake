# Hash dictionary, session server and file service.

# The dictionary side stands alone so the content publisher and the update flow can use it
# without the network.
add_library(launcher_hashdict STATIC
    Crc32.cpp
    FileHash.cpp
    HashDictionary.cpp
    HashedSuffixes.cpp
    HashKey.cpp
)
target_include_directories(launcher_hashdict PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(launcher_hashdict PUBLIC launcher_cache launcher_support ZLIB::ZLIB)

add_library(launcher_moviecipher STATIC
    AesEcbCipher.cpp GameMovieCipher.cpp GameMovieMask.cpp MovieBlockDecryption.cpp)
target_include_directories(launcher_moviecipher PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(launcher_moviecipher PUBLIC OpenSSL::Crypto)

add_library(launcher_service STATIC
    CachedResource.cpp
    FileService.cpp
    ResourceName.cpp
    SessionClient.cpp
    SessionServer.cpp
    VerifiedFileMemo.cpp
    WholeFileWrite.cpp
)
target_include_directories(launcher_service PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(launcher_service PUBLIC
    launcher_protocol launcher_http launcher_hashdict launcher_moviecipher launcher_cache
    launcher_support ZLIB::ZLIB OpenSSL::Crypto)
