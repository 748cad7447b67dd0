# The wave files behind the system sounds.
mor_add_fuzzer(wave_file SOURCE ${CMAKE_CURRENT_LIST_DIR}/WaveFile.cpp LIBS mor_win)
