# The switcher and receiver download: its records, built from the document's data on the GUI
# thread, and the run that sends them on the serial thread.
add_library(mor_devices_download STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SwitcherDownloadRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SwitcherDownloader.cpp
)
target_include_directories(mor_devices_download PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mor_devices_download PUBLIC
    mor_devices_link mor_devices_protocol mor_console_services mor_site mor_win mor_base)
