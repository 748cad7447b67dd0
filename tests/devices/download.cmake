mor_add_test(devices_download_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SwitcherDownloadRecordsTest.cpp
    LIBS mor_devices_download)
