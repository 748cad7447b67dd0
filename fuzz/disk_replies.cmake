# The unit's disk maps, disk list and search results, read into the reader control's tables.
mor_add_fuzzer(disk_replies SOURCE ${CMAKE_CURRENT_LIST_DIR}/DiskReplies.cpp
    LIBS mor_readerctl_unitlink)
