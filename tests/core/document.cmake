# The site-map document and its three data files.
mor_add_test(document_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DataFileCorpusTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocatDocAlarmTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocatDocClearTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocatDocFilesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocatDocLinkTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocatDocSaveTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SiteTestSupport.cpp
    LIBS mor_core_document)
target_compile_definitions(document_tests
    PRIVATE MOR_DATA_FILE_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/corpus/data_files")
