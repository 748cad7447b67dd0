# Sounds: the wave file reader and the wave sound player on a recording output.
mor_add_test(win_sound_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/WaveFileTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WaveSoundPlayerTest.cpp
    LIBS mor_win
)
