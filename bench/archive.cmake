# Reading and decoding a data-file-sized archive of site objects.
mor_add_bench(archive_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArchiveBench.cpp LIBS mor_document)
