# The site-map document's three data files: outside bytes loaded as each of them.
mor_add_fuzzer(data_files SOURCE ${CMAKE_CURRENT_LIST_DIR}/DataFile.cpp LIBS mor_document)
