# The recording database opened, played, searched and recorded into through its class, from
# outside bytes.
mor_add_fuzzer(recording_database SOURCE ${CMAKE_CURRENT_LIST_DIR}/RecordingDatabase.cpp
    LIBS mor_readerctl_database)
