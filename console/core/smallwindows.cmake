# The small windows of the application core: the About box and its text, the list dialog of
# alarm groups and network users, the data-file dialog, the two MDI child frames, the download
# progress dialog and the monitor tool bar.
add_library(mor_core_windows STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AboutText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CAboutDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CAlarmGroupsDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDataFileDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMDIMemo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMonitorToolBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPlanWnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CProgressDlg.cpp
)
target_include_directories(mor_core_windows PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mor_core_windows PUBLIC mor_afx mor_archive mor_win mor_base)
