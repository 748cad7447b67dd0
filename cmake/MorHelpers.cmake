# Helpers shared by every part of the tree.
include(GTestSuites)

# mor_link_test_support(<target> <libraries...>)
# The support the tests share (cmake/TestSupport.cmake), compiled once: programs on the
# framework's Qt side pump its events through it, the reader control's record its events.
function(mor_link_test_support target)
    if(mor_afx_qt IN_LIST ARGN)
        target_link_libraries(${target} PRIVATE mor_afx_test_support)
    endif()
    list(FILTER ARGN INCLUDE REGEX "^mor_readerctl")
    if(ARGN)
        target_link_libraries(${target} PRIVATE mor_readerctl_test_support)
    endif()
endfunction()

# mor_register_tests(<program> [EACH_TEST] [PROPERTIES <name> <value>...])
# CTest runs a GoogleTest program a suite a process (cmake/GTestSuites.cmake), labelled with
# the program's name. EACH_TEST gives each test a process of its own instead, for programs of
# long tests that should spread over the cores.
function(mor_register_tests program)
    cmake_parse_arguments(ARG "EACH_TEST" "" "PROPERTIES" ${ARGN})
    set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
    if(ARG_EACH_TEST)
        gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST
            PROPERTIES TIMEOUT 120 LABELS ${program} ${properties})
    else()
        mor_gtest_suites(${program} PROPERTIES ${properties})
    endif()
endfunction()

# mor_add_test(<name> SOURCES <files...> LIBS <targets...> [EACH_TEST] [PROPERTIES ...])
# One GoogleTest program, its tests registered as mor_register_tests says.
function(mor_add_test name)
    cmake_parse_arguments(ARG "EACH_TEST" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:mor_leak_suppressions>)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    mor_link_test_support(${name} ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    set(each)
    if(ARG_EACH_TEST)
        set(each EACH_TEST)
    endif()
    mor_register_tests(${name} ${each} PROPERTIES ${ARG_PROPERTIES})
endfunction()

# mor_add_window_program_tests(<program>)
# A program that is only its window: --help prints its usage without opening one, and without a
# display it says so and ends, where Qt would abort.
function(mor_add_window_program_tests program)
    add_test(NAME ${program}.help COMMAND ${program} --help)
    set_tests_properties(${program}.help PROPERTIES
        PASS_REGULAR_EXPRESSION "^usage: ${program}" TIMEOUT 30)
    add_test(NAME ${program}.no_display COMMAND ${program})
    set_tests_properties(${program}.no_display PROPERTIES
        ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY=;QT_QPA_PLATFORM="
        PASS_REGULAR_EXPRESSION "^${program}: no display found" TIMEOUT 30)
endfunction()

# mor_add_fuzzer(<name> SOURCE <file> LIBS <targets...> [CORPUS <dir>])
# Builds the entry point with a standalone main that replays the corpus, so it always
# builds and runs under CTest; with MOR_LIBFUZZER it links libFuzzer instead.
function(mor_add_fuzzer name)
    cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCE})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    mor_link_test_support(${name} ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY MOR_FUZZERS ${name})
    if(MOR_LIBFUZZER)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        target_link_libraries(${name} PRIVATE mor_fuzz_main)
    endif()
    if(NOT ARG_CORPUS)
        set(ARG_CORPUS ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    endif()
    if(NOT MOR_LIBFUZZER)
        add_test(NAME fuzz.${name} COMMAND ${name} ${ARG_CORPUS})
        set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300)
    endif()
endfunction()

# mor_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# With the tests built too, CTest runs the program once for a short time (label "bench").
function(mor_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    # NoDisplay.cpp: without a display, windows go to the offscreen platform (and it is said).
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/NoDisplay.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    mor_link_test_support(${name} ${ARG_LIBS})
    # The tests' support (temporary folders, fakes) serves the benchmarks too.
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(MOR_BUILD_TESTS)
        add_test(NAME bench.${name}
            COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}>
                -DTEMP=${CMAKE_CURRENT_BINARY_DIR}/${name}.tmp
                -P ${PROJECT_SOURCE_DIR}/cmake/RunBenchOnce.cmake)
        # COST: with no timings from an earlier run (a fresh machine), CTest starts the
        # costlier tests first, so these longer runs do not stretch the end of the stage.
        set_tests_properties(bench.${name} PROPERTIES
            LABELS bench TIMEOUT 300 COST 30 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()

# mor_lend_libraries(<target> <static libraries...>)
# A program that loads libraries by name lends them these layers: every object of them is
# linked in and exported, so a loaded library uses the program's state instead of a copy.
function(mor_lend_libraries target)
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    target_link_libraries(${target} PRIVATE ${ARGN})
    set(archives)
    foreach(library IN LISTS ARGN)
        list(APPEND archives $<TARGET_FILE:${library}>)
    endforeach()
    target_link_options(${target} PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${archives})
endfunction()
