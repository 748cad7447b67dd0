# The alarm log through the alarm database class and its window beside the sqlite3 tool: an image
# added (beside the same commit through SQLite itself), the log loaded with its grid, 1,000 groups
# selected and 1,000 deleted; and the log at 30,000 and 300,000 rows side by side.
mor_add_bench(alarm_log_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AlarmLogBench.cpp
    LIBS mor_readerctl_calls mor_afx_qt GTest::gtest)
