# The mobile-unit settings window's actions file, on an offscreen form.
mor_add_fuzzer(rq_actions SOURCE ${CMAKE_CURRENT_LIST_DIR}/RqActions.cpp
    LIBS mor_readerctl_calls mor_afx_qt)
target_sources(rq_actions PRIVATE $<TARGET_OBJECTS:mor_leak_suppressions>)
