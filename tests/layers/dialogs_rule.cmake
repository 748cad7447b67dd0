# The dialogs stay below the application: no dialog file includes the application's headers
# (or the main frame's and the map view's, built with it) and no dialog library links mor_app.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME layers.dialogs_rule
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/dialogs_rule.py
        --root ${PROJECT_SOURCE_DIR})
add_test(NAME layers.dialogs_rule.self_test
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/dialogs_rule.py --self-test)
set_tests_properties(layers.dialogs_rule layers.dialogs_rule.self_test PROPERTIES TIMEOUT 60)
