# A unit's image packets, with and without sound, and its audio replies, read and checked whole.
mor_add_fuzzer(image_packets SOURCE ${CMAKE_CURRENT_LIST_DIR}/ImagePacket.cpp
    LIBS mor_readerctl_unitlink)
