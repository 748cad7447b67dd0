# The switcher download: one monitor's full data against the simulated unit's logic over a
# pseudo-terminal, fixed waits at 0, beside the bare round trip of one character and its answer.
mor_add_bench(download_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadBench.cpp
    LIBS mor_devices_download interface_unit_logic mor_win)
