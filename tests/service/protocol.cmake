# Session protocol tests.
launcher_add_test(NAME protocol_tests LABEL process
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ProtocolConnectionTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ProtocolReaderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ProtocolWriterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PacketSizeLimitTest.cpp
    LIBRARIES net_test_support launcher_testing launcher_protocol)
