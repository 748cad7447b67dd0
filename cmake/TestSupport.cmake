# What the tests and the benchmarks share, compiled once for all of them.
find_package(GTest REQUIRED)

# The offscreen Qt application and event pumping (tests/afx/AfxTestSupport.h).
add_library(mor_afx_test_support STATIC ${PROJECT_SOURCE_DIR}/tests/afx/AfxTestSupport.cpp)
target_include_directories(mor_afx_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(mor_afx_test_support PUBLIC GTest::gtest PRIVATE mor_afx_qt)

# The reader control's events as typed rows (tests/readerctl/EventRecorder.h).
add_library(mor_readerctl_test_support STATIC
    ${PROJECT_SOURCE_DIR}/tests/readerctl/EventRecorder.cpp)
target_include_directories(mor_readerctl_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(mor_readerctl_test_support PUBLIC mor_readerctl_core)
