# The audio ring's Queue_Audio of a 1,600-byte block beside a memcpy of the same bytes.
mor_add_bench(audio_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioBench.cpp LIBS mor_readerctl)
