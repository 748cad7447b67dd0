# Sounds: the wave file reader and the wave sound player on a recording output.
mor_add_test(win_sound_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/WaveFileTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WaveSoundPlayerTest.cpp
    LIBS mor_win
)

# Wave output devices: silent, refusing, the wave file and the recording device.
mor_add_test(win_waveout_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaveOutTest.cpp
    LIBS mor_win
)

# The sound-card device against a stand-in libasound.so.2 of our own, found first through the
# library path of the test's run.
add_library(stub_asound SHARED ${CMAKE_CURRENT_LIST_DIR}/StubAsound.cpp)
set_target_properties(stub_asound PROPERTIES OUTPUT_NAME asound SOVERSION 2
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/stub-asound)
mor_add_test(win_waveout_alsa_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaveOutAlsaTest.cpp
    LIBS mor_win ${CMAKE_DL_LIBS}
    PROPERTIES ENVIRONMENT "LD_LIBRARY_PATH=${CMAKE_CURRENT_BINARY_DIR}/stub-asound")
add_dependencies(win_waveout_alsa_tests stub_asound)
