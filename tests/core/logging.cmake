# The console's log file, flag word and profile settings.
mor_add_test(core_logging_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/AppFlagsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ConsoleSettingsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LogEntryTest.cpp
    LIBS mor_core_logging mor_role_standalone
)

# Each role library gives its own registry key.
foreach(role_key "standalone=Morvest - 32-bit Korvane" "slave=Morvest - Korvane - Slave"
                 "master=Morvest - Korvane - Master")
    string(REPLACE "=" ";" pair "${role_key}")
    list(GET pair 0 role)
    list(GET pair 1 key)
    add_executable(core_role_key_${role} ${CMAKE_CURRENT_LIST_DIR}/RoleKeyCheck.cpp)
    target_link_libraries(core_role_key_${role} PRIVATE mor_role_${role})
    add_test(NAME core.role_key.${role} COMMAND core_role_key_${role})
    set_tests_properties(core.role_key.${role} PROPERTIES PASS_REGULAR_EXPRESSION "^\\[${key}\\]")
endforeach()
