# The schedule runner: a catch-up pass over full schedules beside a bare walk of the same maps.
mor_add_bench(schedules_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScheduleRunnerBench.cpp
    LIBS mor_fake_console_services mor_dialogs_schedules mor_role_standalone)
target_include_directories(schedules_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
