# The site-map document and its three data files.
mor_add_test(document_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/LocatDocAlarmTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocatDocChangeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocatDocClearTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocatDocFilesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocatDocLinkTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocatDocSaveTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SiteTestSupport.cpp
    LIBS mor_core_document)
