# The block cache's load of a 2 MiB recorder block beside 128 KiB reads and dd bs=128k.
mor_add_bench(block_cache_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/BlockCacheBench.cpp
    LIBS mor_readerctl_playback mor_afx_qt Qt6::Widgets)
