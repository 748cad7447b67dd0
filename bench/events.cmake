# The events list: a 32,000-line events file loaded and refiltered, beside grep -c on the same
# file; the users report at data test level 2 over a large site.
mor_add_bench(events_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventsBench.cpp
    LIBS mor_fake_console_services mor_dialogs_events mor_role_standalone mor_afx_qt Qt6::Widgets
        GTest::gtest)
target_include_directories(events_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
mor_add_bench(report_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SystemReportBench.cpp
    LIBS mor_system_report mor_role_standalone)
