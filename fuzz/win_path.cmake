# The mapping of the system's Windows paths to folders under the drive root.
mor_add_fuzzer(win_path SOURCE ${CMAKE_CURRENT_LIST_DIR}/WinPath.cpp LIBS mor_win)
