# Frames per second through the serial frame reader, against the 192 frames a second that a
# 9600-baud line can carry.
mor_add_bench(serial_frames_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SerialFrameReaderBench.cpp
    LIBS mor_devices_protocol)
