# The disk check's still purge: 20,000,000 bytes freed from 50 users x 12 months of stills,
# beside deleting the same files directly.
mor_add_bench(purge_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PurgeBench.cpp LIBS mor_document)
