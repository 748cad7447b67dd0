# Dial-up networking: the back end a setting chooses (none, or a scripted simulated dialer).
target_sources(mor_win PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DialUp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialUpSimulated.cpp
)
