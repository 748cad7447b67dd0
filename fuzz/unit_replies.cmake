# The unit link's reply dispatch and the handlers under it, fed as a unit sends.
mor_add_fuzzer(unit_replies SOURCE ${CMAKE_CURRENT_LIST_DIR}/UnitReplies.cpp
    LIBS mor_readerctl_unitlink mor_readerctl_database)
target_include_directories(unit_replies PRIVATE ${PROJECT_SOURCE_DIR}/tests)
