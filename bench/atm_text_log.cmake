# The text log's AddText at 32,000 lines beside bare appends to its row model.
mor_add_bench(atm_text_log_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AtmTextLogBench.cpp
    LIBS mor_readerctl_browse mor_afx_qt GTest::gtest)
