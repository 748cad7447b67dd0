# The console's log file: a line through CLogEntry beside a plain buffered fwrite.
mor_add_bench(log_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogBench.cpp LIBS mor_console_services)
