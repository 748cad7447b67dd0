# The log sorter's whole-file pass with one include word beside grep -F -c on the same log.
mor_add_bench(logsorter_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogSorterBench.cpp
    LIBS mor_logsorter_reader)
# The same word's filter through the sorter's window on a 1,000,000-line activity log, from the
# filter sheet's OK to the list painted, beside grep -F -c on the file.
mor_add_bench(logsorter_window_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogSorterWindowBench.cpp
    LIBS mor_logsorter mor_afx_qt Qt6::Widgets)
