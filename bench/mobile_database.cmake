# The mobile unit's recording database class: opening and listing a large recording beside the
# sqlite3 tool reading the same columns, and a playback step with sound.
mor_add_bench(mobile_database_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MobileDatabaseBench.cpp
    LIBS mor_readerctl_database mor_afx_qt)
