# The serial link: frames parsed and dispatched per second in process, and the time from a
# frame's last byte on the line to its alarm in the active list, over a pseudo-terminal.
mor_add_bench(serial_link_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SerialLinkBench.cpp
    LIBS mor_devices_link)

# The same frames with the application as the host: its alarm lock, its active-list search and
# real posts to a window whose event loop runs meanwhile.
mor_add_bench(serial_app_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SerialAppBench.cpp
    LIBS mor_app mor_console_role_standalone mor_console_capture_none mor_role_standalone
         mor_afx_qt)
