# A mobile unit's call fed as its packet reader hands on what the unit sends, accepted into a
# recording of its own.
mor_add_fuzzer(mobile_call SOURCE ${CMAKE_CURRENT_LIST_DIR}/MobileCall.cpp
    LIBS mor_readerctl_calls mor_afx_qt)
target_sources(mobile_call PRIVATE $<TARGET_OBJECTS:mor_leak_suppressions>)
