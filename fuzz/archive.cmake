# The object archive reader: class announcements, references and the framework's collections.
mor_add_fuzzer(archive_reader SOURCE ${CMAKE_CURRENT_LIST_DIR}/ArchiveReader.cpp LIBS mor_archive)
