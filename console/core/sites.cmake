# The site object classes and the layout of the data files.
add_library(mor_core_sites STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CAlarmSite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CAuxSite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CAuxiliaryBttn.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CBaseAlarmAuxSite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CBaseCameraSite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDialUp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CExtMenuArray.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CFixedCmraSite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CGrantMap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CInitSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CKeypad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMapIcon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMonitorPlan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMonitorSite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPTZCmraSite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPlan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPresetIcon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CSite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CSiteList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CSwitcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CTimeofDaySchedule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CUnivMux.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CUserSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CVorn.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DataFileLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OwnedObjects.cpp
)
target_include_directories(mor_core_sites PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mor_core_sites PUBLIC mor_archive)
