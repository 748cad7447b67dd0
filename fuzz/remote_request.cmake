# A remote viewer's requests to server mode, read from any bytes.
mor_add_fuzzer(remote_request SOURCE ${CMAKE_CURRENT_LIST_DIR}/RemoteRequest.cpp
    LIBS mor_readerctl_unitlink)
