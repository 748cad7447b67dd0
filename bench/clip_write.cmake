# Writing a clip of a unit's disk, block by block, beside dd bs=2M to the same folder.
mor_add_bench(clip_write_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClipWriteBench.cpp
    LIBS mor_readerctl_unitlink mor_afx_qt)
