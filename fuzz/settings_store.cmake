# The settings store's file layout: outside bytes as a store file, saved and read back.
mor_add_fuzzer(settings_store SOURCE ${CMAKE_CURRENT_LIST_DIR}/SettingsStore.cpp LIBS mor_win)
