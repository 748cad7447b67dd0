mor_add_fuzzer(serial_frames SOURCE ${CMAKE_CURRENT_LIST_DIR}/SerialFrameReader.cpp
    LIBS mor_devices_protocol)
