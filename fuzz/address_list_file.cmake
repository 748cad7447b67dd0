# Address list files of the reader control's address book, read from any bytes.
mor_add_fuzzer(address_list_file SOURCE ${CMAKE_CURRENT_LIST_DIR}/AddressListFile.cpp
    LIBS mor_readerctl_unitlink)
