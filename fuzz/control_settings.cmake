# The reader control's settings files: any bytes as "bwval.dat" lines and as a "defstr.dat" record.
mor_add_fuzzer(control_settings SOURCE ${CMAKE_CURRENT_LIST_DIR}/ControlSettings.cpp
    LIBS mor_readerctl_core)
