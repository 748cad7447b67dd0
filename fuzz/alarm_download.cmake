# A recorder's alarm download fed as its packet reader hands on what the unit sends, into a fresh
# alarm database.
mor_add_fuzzer(alarm_download SOURCE ${CMAKE_CURRENT_LIST_DIR}/AlarmDownload.cpp
    LIBS mor_readerctl_calls mor_afx_qt)
target_sources(alarm_download PRIVATE $<TARGET_OBJECTS:mor_leak_suppressions>)
