#pragma once
// The recorder unit's disk as a raw recorded file of 2 MiB blocks holds it: its disk map (one
// 32-byte mini header a block, the first 32 bytes of the block's information in its last
// kilobyte) and the blocks it serves, which it can also keep in a file of their own so that a
// test compares what it served with what the control saved.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace recorderunit {

class DiskServing {
public:
    DiskServing(std::filesystem::path recording, std::filesystem::path servedBlocks);

    // The 100/0 payload: a mini header for every whole block, in the file's order.
    std::vector<uint8_t> DiskMap();
    // The block a request names by its number: the one whose mini header carries it, else
    // the block at that place in the file. None when the file holds no such block.
    std::optional<std::vector<uint8_t>> Block(uint32_t blockNumber);

private:
    std::filesystem::path m_recording;
    std::filesystem::path m_servedBlocks;
    // Block numbers of the mini headers, and the place of each in the file.
    std::map<uint32_t, uint64_t> m_places;
};

} // namespace recorderunit
