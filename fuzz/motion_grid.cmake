# The activity grid editor's bytes from a unit, on an offscreen form.
mor_add_fuzzer(motion_grid SOURCE ${CMAKE_CURRENT_LIST_DIR}/MotionGrid.cpp
    LIBS mor_readerctl_browse mor_afx_qt)
target_sources(motion_grid PRIVATE $<TARGET_OBJECTS:mor_leak_suppressions>)
