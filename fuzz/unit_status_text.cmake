# The status text the reader control makes of a unit's status reply.
mor_add_fuzzer(unit_status_text SOURCE ${CMAKE_CURRENT_LIST_DIR}/UnitStatusText.cpp
    LIBS mor_readerctl_unitlink)
