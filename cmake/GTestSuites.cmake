# One CTest test per GoogleTest suite: its tests run in one process, as the program runs them
# itself. A process of ours costs a sanitized start, Qt's start and a leak check at its end,
# often more than the test it runs; a suite shares them.
#
#   mor_gtest_suites(<target> [PROPERTIES <name> <value>...])
#
# The suites are listed when CTest starts (the program's --gtest_list_tests, again only after
# the program was built anew); each test is named <target>.<suite> and labelled <target>.
# Properties go to every suite's test, after a timeout of 300 s.
function(mor_gtest_suites target)
    cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    set(properties LABELS ${target} TIMEOUT 300 ${ARG_PROPERTIES})
    # Each value as a bracket argument, so that lists and quotes reach CTest as they are.
    set(quoted)
    foreach(item IN LISTS properties)
        string(APPEND quoted " [==[${item}]==]")
    endforeach()
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(list_file [==[${list_file}]==])
if(NOT EXISTS \"\${program}\")
    add_test([==[${target}.NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
    return()
endif()
if(NOT EXISTS \"\${list_file}\" OR \"\${program}\" IS_NEWER_THAN \"\${list_file}\")
    include([==[${PROJECT_SOURCE_DIR}/cmake/GTestSuitesList.cmake]==])
    mor_write_suite_tests([==[${target}]==] \"\${program}\" \"\${list_file}\"${quoted})
endif()
if(EXISTS \"\${list_file}\")
    include(\"\${list_file}\")
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
