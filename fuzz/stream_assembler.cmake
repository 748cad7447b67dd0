# The one framing loop of every length-prefixed stream, on a framing of its own.
mor_add_fuzzer(stream_assembler SOURCE ${CMAKE_CURRENT_LIST_DIR}/StreamAssembler.cpp LIBS mor_base)
