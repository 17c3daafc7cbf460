launcher_add_test(NAME game_logic_tests LABEL unit
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/AutoRunTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BorderHitTestTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ButtonMenuTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClosePromptAndTitleTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ConfigIniTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/GameLayoutTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/GameMovieFileTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MovieSignatureTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/GameWindowStatesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/InputFilterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HousekeepingTest.cpp
    LIBRARIES launcher_game_logic launcher_testing)
