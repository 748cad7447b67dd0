/*
 * Serves a raw recording by block, from its file opened anew on each call. DiskMap walks the file
 * and notes which block number stands at which place; Block looks the number up there, so what it
 * finds depends on whether DiskMap ran before. Until then the number itself is the place.
 */
#include "DiskServing.h"

#include "tools/unit-sim/HexText.h"

#include <fstream>

namespace recorderunit {

namespace {

constexpr uint64_t kBlockBytes = 2 * 1024 * 1024;
constexpr uint64_t kBlockInfoAt = kBlockBytes - 1024;
constexpr size_t kMiniHeaderBytes = 32;

} // namespace

DiskServing::DiskServing(std::filesystem::path recording, std::filesystem::path servedBlocks)
    : m_recording(std::move(recording)), m_servedBlocks(std::move(servedBlocks)) {
    // Emptied once here because Block only appends.
    if (!m_servedBlocks.empty()) {
        std::ofstream(m_servedBlocks, std::ios::binary | std::ios::trunc);
    }
}

std::vector<uint8_t> DiskServing::DiskMap() {
    std::vector<uint8_t> map;
    std::ifstream in(m_recording, std::ios::binary);
    m_places.clear();
    for (uint64_t place = 0;; ++place) {
        uint8_t header[kMiniHeaderBytes];
        in.seekg(std::streamoff(place * kBlockBytes + kBlockInfoAt));
        if (!in.read(reinterpret_cast<char*>(header), kMiniHeaderBytes)) {
            break;
        }
        // Only whole blocks are on the disk.
        in.seekg(std::streamoff((place + 1) * kBlockBytes - 1));
        if (in.peek() == std::ifstream::traits_type::eof()) {
            break;
        }
        const uint32_t number = unitsim::BigEndian(header, 4);
        // When two blocks carry the same number the first place is kept, though both headers go
        // into the map.
        m_places.emplace(number, place);
        map.insert(map.end(), header, header + kMiniHeaderBytes);
    }
    return map;
}

std::optional<std::vector<uint8_t>> DiskServing::Block(uint32_t blockNumber) {
    const auto known = m_places.find(blockNumber);
    // If the block at place 0 has number 100, a request for 100 reads offset 0 after DiskMap and
    // offset 100 * 2 MiB before it.
    const uint64_t place = known != m_places.end() ? known->second : blockNumber;
    std::ifstream in(m_recording, std::ios::binary);
    std::vector<uint8_t> data(kBlockBytes);
    in.seekg(std::streamoff(place * kBlockBytes));
    if (!in || !in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()))) {
        return std::nullopt;
    }
    if (!m_servedBlocks.empty()) {
        std::ofstream out(m_servedBlocks, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    return data;
}

} // namespace recorderunit
