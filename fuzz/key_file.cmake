# The key file of sealed secrets, and sealed values opened under its key.
mor_add_fuzzer(key_file SOURCE ${CMAKE_CURRENT_LIST_DIR}/KeyFile.cpp LIBS mor_crypto mor_win)
