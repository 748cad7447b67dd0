# The cost of the control's events and property gets through the dispatch interface.
mor_add_bench(readerctl_dispatch_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReaderCtlDispatchBench.cpp LIBS mor_readerctl)
