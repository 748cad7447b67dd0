# The console's log file, the application's flag word and its profile settings.
# A program that uses ConsoleSettings also links exactly one role library below.
add_library(mor_core_logging STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AppFlags.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CLogEntry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConsoleSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogFile.cpp
)
target_include_directories(mor_core_logging PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mor_core_logging PUBLIC mor_win mor_base)

# The build roles: each defines ConsoleRegistryKey() for its consoles. Object libraries, so a
# target that links two of them fails to link instead of taking one silently.
foreach(role Standalone Slave Master)
    string(TOLOWER ${role} lower)
    add_library(mor_role_${lower} OBJECT ${CMAKE_CURRENT_LIST_DIR}/BuildRole${role}.cpp)
    target_include_directories(mor_role_${lower} PUBLIC ${PROJECT_SOURCE_DIR})
endforeach()
