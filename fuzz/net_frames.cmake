# The frames of the sessions between consoles, read from a peer's bytes.
mor_add_fuzzer(net_frames SOURCE ${CMAKE_CURRENT_LIST_DIR}/NetFrameReader.cpp LIBS mor_win)
