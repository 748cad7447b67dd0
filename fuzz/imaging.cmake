# The picture layer's own Targa reader (stills of the capture cards).
mor_add_fuzzer(tga_reader SOURCE ${CMAKE_CURRENT_LIST_DIR}/TgaReader.cpp LIBS mor_imaging)
# The pictures of the maps and stills, loaded from memory or from files of the kinds they take.
mor_add_fuzzer(picture_files SOURCE ${CMAKE_CURRENT_LIST_DIR}/PictureFiles.cpp
    LIBS mor_imaging mor_afx_qt)
target_sources(picture_files PRIVATE $<TARGET_OBJECTS:mor_leak_suppressions>)
