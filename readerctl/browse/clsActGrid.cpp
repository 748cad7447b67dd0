/*
 * Keeps a 16 by 16 grid of on/off cells in one byte array, open by whole byte or by single cell.
 * Both routes share that array, so one byte written through SetActGrid changes eight cells at
 * once.
 */
#include "readerctl/browse/clsActGrid.h"

#include <cstddef>

using std::size_t;

namespace mor::readerctl {

namespace {

bool InGrid(int row, int column) {
    return row >= 0 && row < clsActGrid::kSide && column >= 0 && column < clsActGrid::kSide;
}

// The byte and bit of a cell: column 0 is the top bit of the row's first byte.
int ByteOf(int row, int column) {
    return 2 * row + (column >= 8 ? 1 : 0);
}
uint8_t MaskOf(int column) {
    // Row 3, column 10 lies in byte 7 (2 * 3 + 1) under mask 0x80 >> 2 = 0x20.
    return uint8_t(0x80u >> (column % 8));
}

} // namespace

uint8_t clsActGrid::ActGrid(int index) const {
    return index >= 0 && index < kBytes ? m_bytes[size_t(index)] : 0;
}

void clsActGrid::SetActGrid(int index, uint8_t value) {
    if (index >= 0 && index < kBytes) {
        m_bytes[size_t(index)] = value;
    }
}

uint8_t clsActGrid::GetGrid(int row, int column) const {
    if (!InGrid(row, column)) {
        return 0;
    }
    return (m_bytes[size_t(ByteOf(row, column))] & MaskOf(column)) ? 1 : 0;
}

void clsActGrid::SetGrid(int row, int column, uint8_t value) {
    if (!InGrid(row, column)) {
        return;
    }
    uint8_t& byte = m_bytes[size_t(ByteOf(row, column))];
    // A nonzero value sets the bit; the other seven cells keep theirs.
    byte = value ? uint8_t(byte | MaskOf(column)) : uint8_t(byte & ~MaskOf(column));
}

} // namespace mor::readerctl
