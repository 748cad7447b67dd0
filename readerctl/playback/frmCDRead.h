#pragma once
// The block cache of a raw recorded file: a hidden window whose timer loads 2 MiB blocks into
// three slots, 16 pieces of 128 KiB at a time with messages processed between the pieces, and
// reads the neighbour block in the direction of play ahead of time.

#include "platform/vb/VbForm.h"
#include "platform/vb/VbTimer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mor::win {
class ReadOnlyFile;
}

namespace mor::readerctl {

// The size of an open file in bytes (64-bit); 0 when it cannot be told.
uint64_t FileSizeOf(const win::ReadOnlyFile& file);
// The file position of `offset` within `block` (block x 2,097,152 + offset): 0 and the
// position, or 1 when either is negative or the position passes 2^63.
int16_t SeekBlockOffset(int64_t block, int64_t offset, uint64_t& position);

class frmCDRead : public vb::VbForm {
public:
    static constexpr uint8_t kNotLoaded = 10;
    static constexpr int64_t kEmptySlot = -1; // no block number
    static constexpr size_t kPieceBytes = 131'072;
    static constexpr int kPieces = 16;
    static constexpr size_t kSlotBytes = kPieceBytes * kPieces;

    frmCDRead();
    ~frmCDRead() override;

    // The file the cache reads and its number of whole blocks; empties the cache. A new file
    // ends the wait and the load of the one before.
    void SetFile(std::shared_ptr<const win::ReadOnlyFile> file, int64_t blockCount);
    void CloseFile();
    // Gives each slot room for one block.
    void AllocateSlots();

    // The slot (0-2) that holds the block, loading it first when it is missing; 10 when the
    // block cannot be had (a failed load, a block outside the file, the file closed meanwhile).
    uint8_t GetIndex(int64_t block);
    // Empties the cache.
    void InitVars();
    // The block in a slot, kSlotBytes; empty when the slot has no room.
    std::span<const uint8_t> SlotBuffer(uint8_t slot) const;
    const std::string& Caption() const { return m_caption; }

    vb::VbTimer tmrLoadData;
    // A load that failed, with why.
    std::function<void(const std::string& why)> onLoadError;

    std::array<int64_t, 3> SlotBlock{kEmptySlot, kEmptySlot, kEmptySlot};
    std::array<bool, 3> SlotInUse{};
    uint8_t CurrentSlot = kNotLoaded;
    uint8_t NextSlot = kNotLoaded;
    uint8_t PrevSlot = kNotLoaded;
    int64_t LastRequested = 0;
    uint8_t LoadSlot = 0;
    int64_t LoadBlock = 0;
    bool Loading = false;
    bool LoadFailed = false;

private:
    // What a wait or a load may look at after messages ran: the window may be gone, or another
    // file opened.
    struct Life {
        bool alive = true;
        uint64_t fileGeneration = 0;
    };
    void LoadData();
    void MarkSlots(int64_t block);
    uint8_t FreeSlot(bool highest) const;
    void Wait(const std::function<bool()>& done);
    void Pump();
    void SetCaption(const std::string& caption);

    std::shared_ptr<Life> m_life = std::make_shared<Life>();
    std::shared_ptr<const win::ReadOnlyFile> m_file;
    int64_t m_blockCount = 0;
    std::array<std::vector<uint8_t>, 3> m_slots;
    std::vector<uint8_t> m_readBuffer;
    std::string m_caption = "Form1";
    bool m_pumping = false;
};

} // namespace mor::readerctl
