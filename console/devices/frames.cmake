# The serial protocol with the interface unit as plain values: frames and their reader,
# commands and their encodings, the answers to frames. No port and no thread here.
add_library(mor_devices_protocol STATIC
    ${CMAKE_CURRENT_LIST_DIR}/DomeSteering.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialAcknowledge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialCommand.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialFrameReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialProtocolLog.cpp
)
target_include_directories(mor_devices_protocol PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mor_devices_protocol PUBLIC mor_base)
