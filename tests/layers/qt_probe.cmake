# Compiles with the console's flags (FLAGS, a response file): first CONSOLE_SOURCE, which must
# compile, so the flags are known to work; then a file including <QWidget>, which must fail
# because the header is not found, and for no other reason.
file(MAKE_DIRECTORY ${WORK})

execute_process(
    COMMAND ${COMPILER} @${FLAGS} -fsyntax-only ${CONSOLE_SOURCE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CONSOLE_SOURCE} does not compile with the console's flags:\n${output}")
endif()

file(WRITE ${WORK}/includes_qwidget.cpp "#include <QWidget>\n")
execute_process(
    COMMAND ${COMPILER} @${FLAGS} -fsyntax-only ${WORK}/includes_qwidget.cpp
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "console code can include <QWidget>: Qt reaches the console's flags")
endif()
if(NOT output MATCHES "QWidget: No such file|.QWidget. file not found")
    message(FATAL_ERROR "including <QWidget> failed, but not for want of the header:\n${output}")
endif()
message(STATUS "console code cannot include <QWidget>")
