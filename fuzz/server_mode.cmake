# Server mode serving a damaged recording to a viewer on loopback, request by request.
mor_add_fuzzer(server_mode SOURCE ${CMAKE_CURRENT_LIST_DIR}/ServerMode.cpp
    LIBS mor_readerctl_unitlink mor_afx_qt)
target_sources(server_mode PRIVATE $<TARGET_OBJECTS:mor_leak_suppressions>)
