# What a mobile unit's call sends back: its connection, status and reason replies and its images.
mor_add_fuzzer(mobile_call_replies SOURCE ${CMAKE_CURRENT_LIST_DIR}/MobileCallReplies.cpp
    LIBS mor_readerctl_calls)
