# Run by CTest as it starts (cmake/GTestSuites.cmake): lists a GoogleTest program's suites and
# writes one test per suite into <list_file>.

# mor_write_suite_tests(<target> <program> <list_file> <properties...>)
function(mor_write_suite_tests target program list_file)
    get_filename_component(workdir "${program}" DIRECTORY)
    execute_process(COMMAND "${program}" --gtest_list_tests
        WORKING_DIRECTORY "${workdir}" TIMEOUT 60
        OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        # A test that fails as the listing did, so that the run says so; listed again next run.
        file(REMOVE "${list_file}")
        add_test("${target}.LIST_FAILED" "${program}" --gtest_list_tests)
        return()
    endif()
    set(properties)
    foreach(item IN LISTS ARGN)
        string(APPEND properties " [==[${item}]==]")
    endforeach()
    set(script "")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        # A suite's line starts in the first column: "Suite." or "Prefix/Suite.  # TypeParam".
        if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
            set(suite "${CMAKE_MATCH_1}")
            set(name "${target}.${suite}")
            string(APPEND script
                "add_test([==[${name}]==] [==[${program}]==] [==[--gtest_filter=${suite}.*]==])\n"
                "set_tests_properties([==[${name}]==] PROPERTIES${properties})\n")
        endif()
    endforeach()
    file(WRITE "${list_file}" "${script}")
endfunction()
