# The field decoder per size code and for a 16-cell layout, word swaps, G.711 and the disk map.
mor_add_bench(codec_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/CodecBench.cpp LIBS mor_codec)
