# The services of the configuration dialogs that the console's start-up uses: the login
# boxes and the time-schedule runner.
add_library(mor_dialogs_services STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CLoginDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CNamePasswordDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CTimeScheduleRunner.cpp
)
target_include_directories(mor_dialogs_services PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mor_dialogs_services PUBLIC mor_core_document mor_afx mor_win mor_base)
