# The mobile units' actions file as the settings window reads and writes it (no window).
mor_add_fuzzer(rq_actions SOURCE ${CMAKE_CURRENT_LIST_DIR}/RqActions.cpp
    LIBS mor_readerctl_calls)
