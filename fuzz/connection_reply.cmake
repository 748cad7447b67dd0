# What a unit tells about itself: the connection reply, the identity block, the call information.
mor_add_fuzzer(connection_reply SOURCE ${CMAKE_CURRENT_LIST_DIR}/ConnectionReply.cpp
    LIBS mor_readerctl_unitlink)
