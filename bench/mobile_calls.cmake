# Eight mobile units uploading 30 KB images at once into their calls' databases, beside the
# sqlite3 tool inserting as many blobs one commit each, and the GUI thread's longest stall.
mor_add_bench(mobile_call_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MobileCallBench.cpp
    LIBS mor_readerctl_calls mor_afx_qt unit_sim GTest::gtest)
