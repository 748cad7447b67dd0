# Runs a benchmark program once for a short time in a temporary folder of its own (TMPDIR),
# so that a benchmark that no longer builds, fails or leaves files behind is seen.
#   cmake -DPROGRAM=<program> -DTEMP=<folder> -P RunBenchOnce.cmake
if(NOT PROGRAM OR NOT TEMP)
    message(FATAL_ERROR "RunBenchOnce.cmake needs PROGRAM and TEMP")
endif()
file(REMOVE_RECURSE ${TEMP})
file(MAKE_DIRECTORY ${TEMP})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${TEMP} ${PROGRAM} --benchmark_min_time=0
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed: ${result}")
endif()
file(GLOB left LIST_DIRECTORIES true ${TEMP}/* ${TEMP}/.*)
# The per-user runtime folder (Qt's own, or the one our programs make where no
# XDG_RUNTIME_DIR is set) lasts by design and is not the benchmark's.
list(FILTER left EXCLUDE REGEX "/(morvest-)?runtime-[^/]*$")
if(left)
    message(FATAL_ERROR "${PROGRAM} left files behind: ${left}")
endif()
file(REMOVE_RECURSE ${TEMP})
