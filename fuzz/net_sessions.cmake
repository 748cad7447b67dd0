# The sessions between consoles above their frames, with a peer on loopback.
mor_add_fuzzer(net_sessions SOURCE ${CMAKE_CURRENT_LIST_DIR}/NetSessions.cpp LIBS mor_win)
