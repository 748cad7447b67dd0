# The database layer beside the sqlite3 tool on the same files: opening with a keyset, stepping
# through a recording, positions, the nearest time, commits of recorded images (WAL and
# rollback journal, with their latency), the class's camera and text searches, and the alarm database's adds, reloads and deletes.
mor_add_bench(dao_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DaoBench.cpp
    LIBS mor_dao mor_readerctl_database mor_afx_qt)
