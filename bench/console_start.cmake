# The console's start to its login box on an X display of the run's own (Xvfb), beside a
# minimal Qt program that maps one window; the X server's reports are read through xcb.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(MOR_XCB QUIET IMPORTED_TARGET xcb)
endif()
if(TARGET Qt6::Widgets AND MOR_XCB_FOUND)
    add_executable(bare-window ${CMAKE_CURRENT_LIST_DIR}/BareWindow.cpp)
    target_link_libraries(bare-window PRIVATE Qt6::Widgets)
    mor_add_bench(console_start_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConsoleStartBench.cpp
        LIBS PkgConfig::MOR_XCB)
    target_compile_definitions(console_start_bench PRIVATE
        CONSOLE_PATH="$<TARGET_FILE:Mor3a_DX>"
        SAMPLE_SITE_PATH="$<TARGET_FILE:sample-site>"
        BARE_WINDOW_PATH="$<TARGET_FILE:bare-window>")
    add_dependencies(console_start_bench Mor3a_DX sample-site bare-window)
endif()
