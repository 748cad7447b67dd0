# The serial link: frames parsed and dispatched per second in process, and the time from a
# frame's last byte on the line to its alarm in the active list, over a pseudo-terminal.
mor_add_bench(serial_link_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SerialLinkBench.cpp
    LIBS mor_devices_link)
