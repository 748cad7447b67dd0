# The links between consoles: a soak of a master and 20 slaves over loopback with connections
# cut at random, beside a bare 7-byte send loop.
mor_add_bench(netlink_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetLinkBench.cpp
    LIBS mor_tcp_test_peers mor_netlink_slave mor_netlink_master)
target_include_directories(netlink_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
