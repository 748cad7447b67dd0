# The search of a 1,000-block raw recording beside the bare 1,024-byte reads at a 2 MiB stride.
mor_add_bench(recorded_file_search_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordedFileSearchBench.cpp
    LIBS mor_readerctl_browse GTest::gtest)
