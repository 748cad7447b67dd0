# archive-dump's printing of a data file, over outside bytes.
mor_add_fuzzer(archive_dump SOURCE ${CMAKE_CURRENT_LIST_DIR}/ArchiveDump.cpp LIBS mor_archive_dump)
