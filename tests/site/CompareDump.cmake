# cmake -DDUMP=<archive-dump> -DINPUT=<data file> -DEXPECTED=<text> -DACTUAL=<text> -P CompareDump.cmake
# Runs archive-dump on a data file and compares what it prints with the expected text, byte for
# byte; on a difference what it printed is kept in ACTUAL to compare by hand.
execute_process(COMMAND ${DUMP} ${INPUT}
    OUTPUT_VARIABLE printed ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "archive-dump ${INPUT} ended with ${result}: ${errors}")
endif()
file(READ ${EXPECTED} expected)
if(NOT "${printed}" STREQUAL "${expected}")
    file(WRITE ${ACTUAL} "${printed}")
    message(FATAL_ERROR "archive-dump ${INPUT} printed other text than ${EXPECTED}; "
                        "it printed ${ACTUAL}")
endif()
