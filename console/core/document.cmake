# The site-map document and its three data files.
add_library(mor_core_document STATIC
    ${CMAKE_CURRENT_LIST_DIR}/LocatDoc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocatDoc_Clear.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocatDoc_Files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocatDoc_Links.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocatDoc_Repair.cpp
)
target_include_directories(mor_core_document PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mor_core_document PUBLIC mor_core_sites mor_core_logging mor_afx mor_win)
