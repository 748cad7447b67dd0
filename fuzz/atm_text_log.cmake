# The text log's lines: a till's text of any bytes split and stamped.
mor_add_fuzzer(atm_text_log SOURCE ${CMAKE_CURRENT_LIST_DIR}/AtmTextLog.cpp
    LIBS mor_readerctl_browse)
target_include_directories(atm_text_log PRIVATE ${PROJECT_SOURCE_DIR}/tests)
