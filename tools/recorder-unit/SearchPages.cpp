/*
 * Answers search requests from page files, keeping only the next page number and the progress
 * between calls; a new search sets both back.
 */
#include "SearchPages.h"

#include <algorithm>
#include <string>

namespace recorderunit {

SearchPages::SearchPages(std::filesystem::path folder, LoadPackets load)
    : m_folder(std::move(folder)), m_load(std::move(load)) {}

std::vector<Bytes> SearchPages::Page(int number) const {
    const std::filesystem::path file = m_folder / ("page-" + std::to_string(number) + ".hex");
    // A missing and an unreadable page file both end in the no-results packet below.
    if (std::filesystem::exists(file)) {
        if (std::optional<std::vector<Bytes>> packets = m_load(file)) {
            return *packets;
        }
    }
    return {Packet(100, 4, Bytes{0})}; // no more results
}

std::optional<std::vector<Bytes>> SearchPages::RepliesTo(uint8_t messageClass, uint8_t messageType,
                                                         const uint8_t* payload, size_t size) {
    if (messageClass != 0) {
        return std::nullopt;
    }
    switch (messageType) {
    case 4:
    case 104:
        m_nextPage = 1;
        m_progress = 0;
        return Page(0);
    case 5:
        // The number goes up past the last page too, so further requests keep getting the empty
        // page.
        return Page(m_nextPage++);
    case 6:
        if (size >= 1 && payload[0] == 1) {
            // After a cancel a more-results request begins again at page 0.
            m_nextPage = 0;
            m_progress = 0;
            return std::vector<Bytes>{};
        }
        m_progress = std::min(m_progress + 25, 100);
        return std::vector<Bytes>{Packet(100, 6, Bytes{uint8_t(m_progress)})};
    default:
        return std::nullopt;
    }
}

} // namespace recorderunit
