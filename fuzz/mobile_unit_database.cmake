# The mobile unit's recording: outside bytes opened, listed and stepped through by its class.
mor_add_fuzzer(mobile_unit_database SOURCE ${CMAKE_CURRENT_LIST_DIR}/MobileUnitDatabase.cpp
    LIBS mor_readerctl_database)
