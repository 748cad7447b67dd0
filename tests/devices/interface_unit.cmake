# The simulated interface unit: its protocol logic, and the program itself over a pty.
mor_add_test(interface_unit_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/InterfaceUnitTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/InterfaceUnitProgramTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/InterfaceUnitProcess.cpp
    LIBS interface_unit_logic mor_devices_protocol mor_win)
target_compile_definitions(interface_unit_tests PRIVATE
    INTERFACE_UNIT_PATH="$<TARGET_FILE:interface-unit>")
add_dependencies(interface_unit_tests interface-unit)
