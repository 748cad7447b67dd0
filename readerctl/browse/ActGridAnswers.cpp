/*
 * Matches the unit's answers to cameras by order alone: choosing a camera queues it once, and
 * arriving bytes go to the front of the queue until a full grid has been counted. Single bytes and
 * whole blocks share that count.
 */
#include "readerctl/browse/ActGridAnswers.h"

#include <algorithm>

namespace mor::readerctl {

void ActGridAnswers::Reset(int count) {
    m_count = std::clamp(count, 0, kMaxCameras);
    for (int n = 0; n < kMaxCameras; ++n) {
        m_grids[size_t(n)] = n < m_count ? std::make_unique<clsActGrid>() : nullptr;
    }
    m_asked.clear();
    m_bytesOfAnswer = 0;
}

void ActGridAnswers::DropGrids() {
    for (auto& grid : m_grids) {
        grid.reset();
    }
}

clsActGrid* ActGridAnswers::Grid(int camera) const {
    return camera >= 0 && camera < m_count ? m_grids[size_t(camera)].get() : nullptr;
}

bool ActGridAnswers::AskOnce(uint8_t camera) {
    clsActGrid* grid = Grid(camera);
    if (grid == nullptr || grid->LoadAct) {
        return false;
    }
    grid->LoadAct = true;
    m_asked.push_back(camera);
    return true;
}

bool ActGridAnswers::SetByte(uint8_t index, uint8_t value) {
    if (m_asked.empty()) {
        return false;
    }
    // Without a grid the byte is still counted, so later answers stay matched to their cameras.
    if (clsActGrid* grid = Grid(m_asked.front())) {
        grid->SetActGrid(index, value);
    }
    // Bytes are counted as they arrive, whatever their index.
    if (++m_bytesOfAnswer >= clsActGrid::kBytes) {
        m_asked.pop_front();
        m_bytesOfAnswer = 0;
    }
    return true;
}

bool ActGridAnswers::Receive(std::span<const uint8_t> bytes) {
    if (m_asked.empty()) {
        return false;
    }
    // A whole answer starts the count afresh, so the last SetByte below takes the request off the
    // queue.
    m_bytesOfAnswer = 0;
    for (int i = 0; i < clsActGrid::kBytes; ++i) {
        SetByte(uint8_t(i), i < int(bytes.size()) ? bytes[size_t(i)] : 0);
    }
    return true;
}

} // namespace mor::readerctl
