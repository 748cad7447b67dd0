# The control's readers of recorded files: the block in hand with its texts, and clip headers.
mor_add_fuzzer(recorder_block SOURCE ${CMAKE_CURRENT_LIST_DIR}/RecorderBlock.cpp
    LIBS mor_readerctl_core)
mor_add_fuzzer(clip_header SOURCE ${CMAKE_CURRENT_LIST_DIR}/ClipHeader.cpp LIBS mor_readerctl_core)
# The search of an open raw recording, over blocks held in memory.
mor_add_fuzzer(recorded_file_search SOURCE ${CMAKE_CURRENT_LIST_DIR}/RecordedFileSearch.cpp
    LIBS mor_readerctl_browse)
target_include_directories(recorded_file_search PRIVATE ${PROJECT_SOURCE_DIR}/tests)
