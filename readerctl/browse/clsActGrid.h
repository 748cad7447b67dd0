#pragma once
// One camera's activity grid: 16 rows of 16 cells, each enabled or disabled, in 32 bytes. Row r
// is bytes 2r and 2r + 1 read as a big-endian word whose top bit is column 0: a set bit is an
// enabled cell. The same 32 bytes travel to and from the unit and into the motion search.

#include <array>
#include <cstdint>

namespace mor::readerctl {

class clsActGrid {
public:
    static constexpr int kBytes = 32;
    static constexpr int kSide = 16;

    // Byte `index` of the grid; past byte 31 a read gives 0 and a write changes nothing.
    uint8_t ActGrid(int index) const;
    void SetActGrid(int index, uint8_t value);
    // 1 when the cell is enabled; rows and columns outside 0-15 read 0 and write nothing.
    uint8_t GetGrid(int row, int column) const;
    void SetGrid(int row, int column, uint8_t value);
    const std::array<uint8_t, kBytes>& Bytes() const { return m_bytes; }

    // The editor asked for this grid's bytes; the operator saved it (it goes to the container).
    bool LoadAct = false;
    bool SaveAct = false;

private:
    std::array<uint8_t, kBytes> m_bytes{};
};

} // namespace mor::readerctl
