# The serial link: queue, macros and state tables without a port; frames through the link
# object; and the link against a pseudo-terminal and the simulated interface unit.
mor_add_test(serial_link_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/AlarmStateTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FakeSerialLinkHost.cpp
        ${CMAKE_CURRENT_LIST_DIR}/IdleAlarmScanTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/InterfaceUnitProcess.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PointEventLineTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SendQueueTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SerialLinkFrameTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SerialLinkPortTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SerialLinkStressTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SerialLinkTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SerialLinkUnitTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SerialPortReportTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SerialRepliesTest.cpp
    LIBS mor_devices_link)
target_compile_definitions(serial_link_tests PRIVATE
    INTERFACE_UNIT_PATH="$<TARGET_FILE:interface-unit>")
add_dependencies(serial_link_tests interface-unit)
