# What the tests and the benchmarks share, compiled once for all of them.

# The offscreen Qt application and event pumping (tests/afx/AfxTestSupport.h).
add_library(mor_afx_test_support STATIC ${PROJECT_SOURCE_DIR}/tests/afx/AfxTestSupport.cpp)
target_include_directories(mor_afx_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(mor_afx_test_support PUBLIC GTest::gtest PRIVATE mor_afx_qt)

# The reader control's events as typed rows (tests/readerctl/EventRecorder.h).
add_library(mor_readerctl_test_support STATIC
    ${PROJECT_SOURCE_DIR}/tests/readerctl/EventRecorder.cpp)
target_include_directories(mor_readerctl_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(mor_readerctl_test_support PUBLIC mor_readerctl_core)

# The console's services as the dialogs' tests and benchmarks give them (a temporary store).
add_library(mor_fake_console_services STATIC
    ${PROJECT_SOURCE_DIR}/tests/support/FakeConsoleServices.cpp)
target_include_directories(mor_fake_console_services PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(mor_fake_console_services PUBLIC mor_console_services mor_devices_link)

# Loopback peers that listen, call, stall and cut (tests/support/TcpTestPeers.h).
add_library(mor_tcp_test_peers STATIC ${PROJECT_SOURCE_DIR}/tests/support/TcpTestPeers.cpp)
target_include_directories(mor_tcp_test_peers PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(mor_tcp_test_peers PUBLIC Threads::Threads)

# Linked into every test program (tests/LeakSuppressions.cpp): as objects, not an archive,
# since nothing refers to them by name.
add_library(mor_leak_suppressions OBJECT ${PROJECT_SOURCE_DIR}/tests/LeakSuppressions.cpp)
