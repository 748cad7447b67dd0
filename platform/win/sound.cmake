# Sounds: the system sounds by name, their wave files, and the ALSA output loaded at run time.
target_sources(mor_win PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Sound.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoundAlsa.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveSoundPlayer.cpp
)
target_link_libraries(mor_win PUBLIC ${CMAKE_DL_LIBS})
