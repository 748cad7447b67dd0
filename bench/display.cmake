# The show-field path (decode into the cell's target, copy into the cell, the overlays) of a
# sixteen-cell layout at 960 fields a second, beside bare convertvb of the same fields.
mor_add_bench(display_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DisplayBench.cpp
    LIBS mor_readerctl_display mor_afx_qt Qt6::Widgets)
