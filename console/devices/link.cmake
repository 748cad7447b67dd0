# The serial link to the interface unit: the send queue and macros, the alarm and module state
# tables, the link object with its serial thread and watchdog, and the alarm initialisation.
add_library(mor_devices_link STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AlarmInitialization.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AlarmState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AlarmStateTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CSerialLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CSerialLink_Frames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CSerialLink_Queries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IdleAlarmScan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MacroCommandTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleStateTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PointEventLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SendMacro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SendQueue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialPortReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialReplies.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialSiteSnapshot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteSnapshotPublisher.cpp
)
target_include_directories(mor_devices_link PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mor_devices_link PUBLIC
    mor_devices_protocol mor_console_services mor_site mor_win mor_base Threads::Threads)

# The dome preset panel.
add_library(mor_devices_panel STATIC ${CMAKE_CURRENT_LIST_DIR}/CPresetPanel.cpp)
target_include_directories(mor_devices_panel PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mor_devices_panel PUBLIC
    mor_dialogs_sites mor_dialogs_cameras mor_console_services mor_document mor_site mor_afx mor_win
    mor_base)
