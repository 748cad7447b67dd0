# NetBIOS-style sessions over TCP between consoles: frames, the resumable channel and the pump.
target_sources(mor_win PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/NetChannel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetSessions.cpp
)
# Sockets: the error numbers and texts of the sockets control, addresses and name look-up.
target_sources(mor_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SocketErrors.cpp)
