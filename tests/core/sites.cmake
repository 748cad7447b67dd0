# The site object classes, the data-file layout and the archive-dump tool.
mor_add_test(site_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/GrantMapTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SiteDamageTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SiteDataFileTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SiteEdgeCaseTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SiteRecordTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SiteTestSupport.cpp
    LIBS mor_core_sites mor_archive_dump)

# The tool itself on files: the worked example of an iconic file, by extension and by --kind,
# and the same file cut short, which must fail.
set(site_fixtures ${CMAKE_CURRENT_LIST_DIR}/fixtures)
add_test(NAME archive_dump.lobby COMMAND archive-dump ${site_fixtures}/lobby.2nd)
set_tests_properties(archive_dump.lobby PROPERTIES
    PASS_REGULAR_EXPRESSION "\\[\"Lobby\"\\] #1 CPlan schema 1")
add_test(NAME archive_dump.kind_option
    COMMAND archive-dump --kind 2nd ${site_fixtures}/lobby-iconic.bin)
set_tests_properties(archive_dump.kind_option PROPERTIES
    PASS_REGULAR_EXPRESSION "m_String1 \"lobby.bmp\"")
add_test(NAME archive_dump.truncated_fails COMMAND archive-dump ${site_fixtures}/truncated.2nd)
set_tests_properties(archive_dump.truncated_fails PROPERTIES WILL_FAIL TRUE)
add_test(NAME archive_dump.truncated_error COMMAND archive-dump ${site_fixtures}/truncated.2nd)
set_tests_properties(archive_dump.truncated_error PROPERTIES
    PASS_REGULAR_EXPRESSION "truncated.2nd: archive damaged at offset 60: expected a count")
