# Starting other programs by argument vector.
target_sources(mor_win PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ProgramLauncher.cpp
)
