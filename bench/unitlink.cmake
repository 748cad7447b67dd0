# The reader control's unit link on loopback: request round trips beside a bare ping-pong,
# 2 MiB block replies beside a bare copy; server mode serving a file's fields beside `cat`.
mor_add_bench(unitlink_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UnitLinkBench.cpp ${CMAKE_CURRENT_LIST_DIR}/ServerModeBench.cpp
    LIBS mor_readerctl_unitlink mor_afx_qt mor_sample_recording)
