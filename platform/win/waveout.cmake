# Wave output devices: the silent device that plays at the real rate without a sound card, one
# that refuses to open, the sound card through the run-time libasound, and a wave file.
target_sources(mor_win PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/WaveOut.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveOutAlsa.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveOutFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveOutPlayer.cpp
)
