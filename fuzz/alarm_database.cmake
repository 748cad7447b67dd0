# The alarm database opened, read, played and added to through its class, from outside bytes.
mor_add_fuzzer(alarm_database SOURCE ${CMAKE_CURRENT_LIST_DIR}/AlarmDatabase.cpp
    LIBS mor_readerctl_database)
