mor_add_test(win_serial_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/SerialPortTest.cpp LIBS mor_win)
