# Builds each fixture script (fixtures/<name>.sql, not those starting with "_") into
# <OUTPUT>/<name>.db with the sqlite3 tool.
file(MAKE_DIRECTORY ${OUTPUT})
file(GLOB scripts ${SOURCE}/*.sql)
foreach(script IN LISTS scripts)
    get_filename_component(name ${script} NAME_WE)
    if(name MATCHES "^_")
        continue()
    endif()
    file(REMOVE ${OUTPUT}/${name}.db)
    execute_process(COMMAND ${SQLITE3} -bail ${OUTPUT}/${name}.db
        INPUT_FILE ${script} WORKING_DIRECTORY ${SOURCE}
        RESULT_VARIABLE failed ERROR_VARIABLE errors)
    if(failed OR errors)
        message(FATAL_ERROR "fixture ${name}: ${errors}")
    endif()
endforeach()
