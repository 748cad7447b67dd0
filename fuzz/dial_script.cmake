# The simulated dialer's script, read from its setting and played.
mor_add_fuzzer(dial_script SOURCE ${CMAKE_CURRENT_LIST_DIR}/DialScript.cpp LIBS mor_win)
