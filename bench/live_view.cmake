# The live view through the real composition: the control from its library, made by its class
# factory, sixteen cells fed by tools/recorder-unit on loopback, painted offscreen.
mor_add_bench(live_view_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LiveViewBench.cpp
    LIBS mor_control_host mor_afx_qt)
mor_control_host(live_view_bench)
target_include_directories(live_view_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(live_view_bench PRIVATE
    RECORDER_UNIT_PATH="$<TARGET_FILE:recorder-unit>"
    SAMPLE_RECORDING_PATH="$<TARGET_FILE:sample-recording>")
add_dependencies(live_view_bench trevicon recorder-unit sample-recording)
