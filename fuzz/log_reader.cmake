# The log sorter's reader: any bytes as a console log, read under a filter of the input's.
mor_add_fuzzer(log_reader SOURCE ${CMAKE_CURRENT_LIST_DIR}/LogReader.cpp LIBS mor_logsorter_reader)
