# Wave output devices: the silent device that plays at the real rate without a sound card, and
# one that refuses to open.
target_sources(mor_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WaveOut.cpp)
