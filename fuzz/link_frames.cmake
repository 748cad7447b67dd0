# The frames the serial link applies: read from outside bytes and dispatched into the alarm
# state with a recording host.
mor_add_fuzzer(link_frames SOURCE ${CMAKE_CURRENT_LIST_DIR}/LinkFrames.cpp
    LIBS mor_devices_link)
