# Live video to the preview at the source's pace and unpaced (delivered, shown, dropped, CPU per
# frame) beside a bare frame copy; the source's own drawing and YUYV conversion; the still.
mor_add_bench(capture_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaptureBench.cpp
    LIBS mor_capture_dshow)
