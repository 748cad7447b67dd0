# An alarm download of 30 KB images from a recorder on loopback into a fresh alarm database,
# beside the sqlite3 tool inserting as many blobs one commit each.
mor_add_bench(alarm_download_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AlarmDownloadBench.cpp
    LIBS mor_readerctl_calls mor_afx_qt unit_sim GTest::gtest)
