# The activity grid editor's bytes from a unit, taken as its grids take them (no window).
mor_add_fuzzer(motion_grid SOURCE ${CMAKE_CURRENT_LIST_DIR}/MotionGrid.cpp
    LIBS mor_readerctl_browse)
