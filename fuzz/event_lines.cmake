# The events file and the activity logs as the events list reads them, with the stills named
# by their lines.
mor_add_fuzzer(event_lines SOURCE ${CMAKE_CURRENT_LIST_DIR}/EventLines.cpp LIBS mor_dialogs_events)
