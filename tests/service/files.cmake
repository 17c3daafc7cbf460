# Hash dictionary, session server and file service tests.
launcher_add_test(service_hashdict_test
    SOURCES FileHashTest.cpp HashDictionaryTest.cpp HashKeyTest.cpp
    LIBS launcher_hashdict)
launcher_add_test(service_moviecipher_test SOURCES GameMovieCipherTest.cpp LIBS launcher_moviecipher)
