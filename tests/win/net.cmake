# Sessions between consoles over loopback TCP, with raw and cutting peers.
mor_add_test(win_net_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/NetFrameTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NetSessionsTest.cpp
    LIBS mor_tcp_test_peers mor_win
)
