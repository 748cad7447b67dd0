# System services: registry store, Windows paths, clock, system-call seam and file saving,
# folder locks, critical sections, events and worker threads.
target_sources(mor_win PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Event.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExclusiveFolderLock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileIo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FolderEntries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HandleReleaser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OwnerOnlyFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReadOnlyFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistryStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistryStoreFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SysCalls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Warning.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WinPath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WinPath_Spellings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkerThread.cpp
)
