mor_add_test(devices_download_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SwitcherDownloadRecordsTest.cpp
    LIBS mor_devices_download)

# The download against the simulated interface unit over a pty.
mor_add_test(devices_download_unit_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SwitcherDownloadUnitTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/InterfaceUnitProcess.cpp
    LIBS mor_devices_download mor_win)
target_compile_definitions(devices_download_unit_tests PRIVATE
    INTERFACE_UNIT_PATH="$<TARGET_FILE:interface-unit>")
add_dependencies(devices_download_unit_tests interface-unit)
target_sources(devices_download_unit_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SwitcherDownloadLinkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FakeSerialLinkHost.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialLinkTestSupport.cpp)
