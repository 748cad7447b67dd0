#pragma once
// The recorder's search: the search request (0/4, 0/104) is answered with the first page of a
// folder of page files, each more-results request (0/5) with the next one, and a page past the
// last with an empty page (no results). The progress query (0/6) with 0 gets the progress in
// percent (100/6), 25 more each time up to 100; with 1 it cancels the search, unanswered.

#include "tools/recorder-unit/UnitPacket.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace recorderunit {

using Bytes = std::vector<uint8_t>;

class SearchPages {
public:
    // The reply packets of a hex file; none when the file cannot be read.
    using LoadPackets =
        std::function<std::optional<std::vector<Bytes>>(const std::filesystem::path&)>;

    SearchPages(std::filesystem::path folder, LoadPackets load);

    // The answer to a request, when it is one of the search's; none for any other request.
    std::optional<std::vector<Bytes>> RepliesTo(uint8_t messageClass, uint8_t messageType,
                                                const uint8_t* payload, size_t size);

private:
    std::vector<Bytes> Page(int number) const;

    std::filesystem::path m_folder;
    LoadPackets m_load;
    int m_nextPage = 0;
    int m_progress = 0;
};

} // namespace recorderunit
