mor_add_test(devices_protocol_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DomeSteeringTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SerialAcknowledgeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SerialCommandTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SerialFrameReaderTest.cpp
    LIBS mor_devices_protocol)
