# Playback stepping through a damaged raw recording, on virtual time.
mor_add_fuzzer(raw_playback SOURCE ${CMAKE_CURRENT_LIST_DIR}/RawPlayback.cpp
    LIBS mor_readerctl_playback mor_afx_qt)
target_sources(raw_playback PRIVATE $<TARGET_OBJECTS:mor_leak_suppressions>)
