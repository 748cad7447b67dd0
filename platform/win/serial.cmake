# Serial ports over termios and the pseudo-terminal pair that stands in for a cable.
target_sources(mor_win PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SerialPort.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialPty.cpp
)
