# The call list's actions file, as the list reads it by the name the settings hold.
mor_add_fuzzer(call_list_actions SOURCE ${CMAKE_CURRENT_LIST_DIR}/CallListActions.cpp
    LIBS mor_readerctl_calls)
