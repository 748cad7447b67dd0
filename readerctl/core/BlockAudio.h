#pragma once
// The sound of recorded blocks and unit packets: G.711 mu-law bytes as 16-bit samples in the
// wave output's byte order, and the audio chunk that may follow a field of a recorder block.

#include "readerctl/core/BlockTables.h"

#include <cstdint>
#include <span>
#include <vector>

namespace mor::readerctl {

// Exactly n mu-law bytes from `start` as 2n bytes of samples; false (out untouched) when they
// are not all in `source`.
bool MuLawToLinear(std::vector<uint8_t>& out, std::span<const uint8_t> source, size_t start,
                   size_t n);

// The sound of field i of the block in hand: its chunk lies in the last FieldAudioSectors(i)
// sectors before the next field, starting with the marker 0xAD10 and the count n. A field
// without a chunk, a chunk without its marker or with n = 0, and a chunk that is not wholly
// inside the field's own sectors give one byte ("no sound").
void AudioFromBlock(std::vector<uint8_t>& out, std::span<const uint8_t> block,
                    const BlockTables& tables, size_t i);

} // namespace mor::readerctl
