# The disk view's analysis and redraw of 10,000 and 100,000 blocks beside a memcpy pass.
mor_add_bench(disk_view_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DiskViewBench.cpp
    LIBS mor_readerctl_browse mor_afx_qt GTest::gtest)
