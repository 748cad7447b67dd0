# Saved property bags of hosted controls: outside bytes as a bag file, saved and read back.
mor_add_fuzzer(property_bag SOURCE ${CMAKE_CURRENT_LIST_DIR}/PropertyBag.cpp LIBS mor_com)
