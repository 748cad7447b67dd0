# What a calling recorder sends about its alarm, as the alarm download reads it.
mor_add_fuzzer(alarm_replies SOURCE ${CMAKE_CURRENT_LIST_DIR}/AlarmReplies.cpp
    LIBS mor_readerctl_calls)
