# The animation control's AVI clips.
mor_add_fuzzer(avi_clip SOURCE ${CMAKE_CURRENT_LIST_DIR}/AviClip.cpp LIBS mor_vb)
