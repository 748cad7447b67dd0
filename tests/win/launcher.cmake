# Starting other programs by argument vector.
mor_add_test(win_launcher_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgramLauncherTest.cpp
    LIBS mor_win
)
