# Precompiled headers. Parsing the standard library (and GoogleTest in the tests) is most of
# what a sanitized compile of one of our sources costs; clang parses them once per build here
# and every target reuses the result. Clang only: g++'s precompiled header under the
# sanitizers costs more to load than the parsing it saves.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(mor_pch_default ON)
else()
    set(mor_pch_default OFF)
endif()
option(MOR_PCH "Reuse one precompiled header of the standard library in every target"
    ${mor_pch_default})

# The standard headers most of our sources include; none with static constructors (iostream).
set(MOR_PCH_STANDARD_HEADERS
    <algorithm> <array> <atomic> <cctype> <cerrno> <charconv> <chrono> <cmath> <condition_variable>
    <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <ctime> <deque> <filesystem> <fstream>
    <functional> <iterator> <limits> <map> <memory> <mutex> <optional> <set> <span> <sstream>
    <string> <string_view> <system_error> <thread> <unordered_map> <utility> <variant> <vector>)

# A header is reused only where it was built with the same code model. Programs that link Qt
# are compiled position independent as its libraries ask, so every source is: one model for
# all, and one header for the tests and one for the rest.
if(MOR_PCH)
    add_compile_options(-fPIC)
endif()

function(mor_add_pch_host name)
    cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
    add_library(${name} OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch/Empty.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

function(mor_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        mor_collect_targets(${sub} found)
        list(APPEND targets ${found})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# mor_use_precompiled_headers(): every C++ target of the tree reuses the header of its kind.
function(mor_use_precompiled_headers)
    if(NOT MOR_PCH)
        return()
    endif()
    mor_add_pch_host(mor_pch_standard HEADERS ${MOR_PCH_STANDARD_HEADERS})
    if(TARGET GTest::gtest)
        mor_add_pch_host(mor_pch_test HEADERS ${MOR_PCH_STANDARD_HEADERS} <gtest/gtest.h>
            LIBS GTest::gtest)
    endif()
    mor_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(target MATCHES "^mor_pch_")
            continue()
        elseif(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        # libFuzzer's entry points are compiled with its own sanitizer, which a header must
        # share; they are few.
        get_target_property(options ${target} COMPILE_OPTIONS)
        if(options MATCHES "-fsanitize=fuzzer(;|$)")
            continue()
        endif()
        set(host mor_pch_standard)
        get_target_property(libraries ${target} LINK_LIBRARIES)
        if(TARGET mor_pch_test AND type STREQUAL EXECUTABLE AND libraries MATCHES "GTest::")
            set(host mor_pch_test)
        endif()
        target_precompile_headers(${target} REUSE_FROM ${host})
    endforeach()
endfunction()
