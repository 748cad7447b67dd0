# The map view: a map with 512 alarm icons drawn offscreen beside a bare draw of its picture,
# and one blink cycle over 512 active alarms against the 200 ms it has.
mor_add_bench(mapview_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MapViewBench.cpp
    LIBS mor_app mor_console_role_standalone mor_console_capture_none mor_role_standalone
         mor_afx_qt)
target_include_directories(mapview_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
