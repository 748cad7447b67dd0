# The unit packets of the reader control's link to a recorder, read from the unit's bytes.
mor_add_fuzzer(unit_packets SOURCE ${CMAKE_CURRENT_LIST_DIR}/UnitPacketReader.cpp
    LIBS mor_readerctl_unitlink)
