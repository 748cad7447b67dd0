# System services: registry store, Windows paths, clock, system-call seam, file saving,
# folder locks, critical sections, events and worker threads.
mor_add_test(win_services_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ClockTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ExclusiveFolderLockTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FileIoTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FolderEntriesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OwnerOnlyFilesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RegistryStoreEditTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RegistryStoreLinkTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RegistryStoreTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RegistryStoreTextTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SyncTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WinPathTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WinPathNamesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WinPathSpellingsTest.cpp
    LIBS mor_win
)
target_compile_definitions(win_services_tests PRIVATE
    STORE_SET_SCRIPT="${PROJECT_SOURCE_DIR}/scripts/store-set.sh")
