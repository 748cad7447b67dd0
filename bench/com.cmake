# Events and property gets through the automation layer, beside a virtual call.
mor_add_bench(com_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComBench.cpp LIBS mor_com)
