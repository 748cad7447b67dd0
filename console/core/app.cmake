# The console's application: the application object, the main frame and its companions (top
# bar, dome preset panel), the map view and the report view. The seven programs
# (console/builds) link it with one role and one capture back-end, and one role library
# below (mor_role_*) for the registry key.
add_library(mor_core_app STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CMainFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMemoView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMor3App.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMor3App_About.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMor3App_Exit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMor3App_Init.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMor3App_Login.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMor3App_Probes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMor3App_Resources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMor3App_Setup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CTopBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/locatvw.cpp
    ${PROJECT_SOURCE_DIR}/console/devices/diprsstst.cpp
)
target_include_directories(mor_core_app PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mor_core_app PUBLIC
    mor_core_document mor_core_windows mor_core_logging mor_core_sites
    mor_dialogs_splash mor_dialogs_services mor_capture_dshow
    mor_devices_link mor_imaging mor_capture mor_afx mor_win mor_base Threads::Threads)
