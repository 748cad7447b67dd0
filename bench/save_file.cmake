# The export window saving a recorder's blocks from a unit on loopback into a .60D file, beside
# dd bs=2M into the same folder.
mor_add_bench(save_file_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveFileBench.cpp
    LIBS mor_readerctl_browse mor_readerctl_unitlink mor_afx_qt)
