# The database layer: outside bytes opened as a database file and read through.
mor_add_fuzzer(dao_open SOURCE ${CMAKE_CURRENT_LIST_DIR}/DaoOpen.cpp LIBS mor_dao)
