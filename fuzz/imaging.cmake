# The picture layer's own Targa reader (stills of the capture cards).
mor_add_fuzzer(tga_reader SOURCE ${CMAKE_CURRENT_LIST_DIR}/TgaReader.cpp LIBS mor_imaging)
