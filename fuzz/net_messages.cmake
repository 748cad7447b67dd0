# The messages between master and slave consoles, applied as each console applies them.
mor_add_fuzzer(net_messages SOURCE ${CMAKE_CURRENT_LIST_DIR}/NetMessages.cpp
    LIBS mor_netlink_slave mor_netlink_master)
target_sources(net_messages PRIVATE ${PROJECT_SOURCE_DIR}/tests/netlink/FakeNetLinkHost.cpp)
target_include_directories(net_messages PRIVATE ${PROJECT_SOURCE_DIR}/tests)
