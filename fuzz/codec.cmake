# The codec's readers of outside bytes: wavelet fields, block information, disk-map records.
# The field decoder, with the checksum of a changed field made right (zlib's CRC-32).
find_package(ZLIB REQUIRED)
mor_add_fuzzer(codec_field SOURCE ${CMAKE_CURRENT_LIST_DIR}/CodecField.cpp LIBS mor_codec ZLIB::ZLIB)
mor_add_fuzzer(codec_block SOURCE ${CMAKE_CURRENT_LIST_DIR}/CodecBlock.cpp LIBS mor_codec)
mor_add_fuzzer(codec_minihdr SOURCE ${CMAKE_CURRENT_LIST_DIR}/CodecMiniHeader.cpp LIBS mor_codec)
