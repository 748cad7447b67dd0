# The warnings' default reporter, as a program without a handler of its own prints them.
mor_add_test(win_warning_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WarningTest.cpp
    LIBS mor_win
)
