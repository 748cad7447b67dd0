# The log sorter's whole-file pass with one include word beside grep -F -c on the same log.
mor_add_bench(logsorter_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogSorterBench.cpp
    LIBS mor_logsorter_reader)
