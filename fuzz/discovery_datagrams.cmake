# Discovery answers of recorders and announcements of mobile units, read from any datagram.
mor_add_fuzzer(discovery_datagrams SOURCE ${CMAKE_CURRENT_LIST_DIR}/DiscoveryDatagrams.cpp
    LIBS mor_readerctl_unitlink)
