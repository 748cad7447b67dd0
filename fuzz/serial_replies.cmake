# The unit's answers to the EPROM and date-and-time queries, found among frames.
mor_add_fuzzer(serial_replies SOURCE ${CMAKE_CURRENT_LIST_DIR}/SerialReplies.cpp
    LIBS mor_devices_link)
