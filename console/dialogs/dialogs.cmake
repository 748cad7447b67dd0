# The title (splash) window of the login.
add_library(mor_dialogs_splash STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CSplashWnd.cpp
)
target_include_directories(mor_dialogs_splash PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mor_dialogs_splash PUBLIC mor_imaging mor_afx mor_win mor_base)
