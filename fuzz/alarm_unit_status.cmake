# The unit status reply as the alarm database maps it into its columns.
mor_add_fuzzer(alarm_unit_status SOURCE ${CMAKE_CURRENT_LIST_DIR}/AlarmUnitStatus.cpp
    LIBS mor_readerctl_database)
