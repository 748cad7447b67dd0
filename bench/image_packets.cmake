# A unit's image packet handled by the reader control's link beside a bare copy of its field.
mor_add_bench(image_packets_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImagePacketBench.cpp
    LIBS mor_readerctl_unitlink mor_afx_qt)
