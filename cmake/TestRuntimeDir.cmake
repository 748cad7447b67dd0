# Qt's programs look for their user's runtime folder ($XDG_RUNTIME_DIR, 0700) and warn at every
# start where there is none. CTest gives every test one of the build's own, made as CTest starts,
# so a run by hand gets it too.
function(mor_give_tests_runtime_dir)
    set(runtime_dir "${CMAKE_BINARY_DIR}/test-runtime")
    set(include_file "${CMAKE_BINARY_DIR}/test-runtime.cmake")
    file(WRITE "${include_file}"
"file(MAKE_DIRECTORY [==[${runtime_dir}]==])
file(CHMOD [==[${runtime_dir}]==] DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_RUNTIME_DIR} [==[${runtime_dir}]==])
")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
