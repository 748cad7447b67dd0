/*
 * Answers requests for blocks from three slots and reads missing ones through a timer. GetIndex
 * sorts the slots with MarkSlots, and for a missing block sets LoadSlot and LoadBlock, turns the
 * timer on and waits while messages run, so that the tick can call LoadData. LoadData leaves its
 * outcome in LoadFailed and CurrentSlot and turns the timer off, which ends the wait.
 * AllocateSlots has to run before the first load, which otherwise fails for want of room. Messages
 * may close the file or destroy the window, so the waits and pumps are followed by a look at Life.
 */
#include "readerctl/playback/frmCDRead.h"

#include "platform/codec/kelvadi.h"
#include "platform/vb/VbWait.h"
#include "platform/win/ReadOnlyFile.h"

#include <chrono>
#include <limits>

namespace mor::readerctl {

namespace {
constexpr uint32_t kLoadIntervalMs = 150;
// A load that has not ended by then (a hung network drive) fails the request.
constexpr std::chrono::seconds kLoadWaitLimit{60};
constexpr uint64_t kSlotBytesOf = frmCDRead::kSlotBytes;
} // namespace

uint64_t FileSizeOf(const win::ReadOnlyFile& file) {
    return file.Size().value_or(0);
}

int16_t SeekBlockOffset(int64_t block, int64_t offset, uint64_t& position) {
    constexpr uint64_t kLimit = uint64_t(std::numeric_limits<int64_t>::max());
    // Dividing the limit instead of multiplying the block keeps the test itself from overflowing.
    // Block 3 with offset 131,072 gives 6,291,456 + 131,072 = 6,422,528; on a refusal position is
    // left unset.
    if (block < 0 || offset < 0 || uint64_t(block) > (kLimit - uint64_t(offset)) / kSlotBytesOf) {
        return 1;
    }
    position = uint64_t(block) * kSlotBytesOf + uint64_t(offset);
    return 0;
}

frmCDRead::frmCDRead() : vb::VbForm("Form1"), tmrLoadData(*this, kLoadIntervalMs) {
    tmrLoadData.onTimer = [this] { LoadData(); };
    InitVars();
}

frmCDRead::~frmCDRead() {
    // Waits and loads further up the stack hold their own reference to this record and can still
    // read it after the window is gone.
    m_life->alive = false;
}

void frmCDRead::SetFile(std::shared_ptr<const win::ReadOnlyFile> file, int64_t blockCount) {
    // Raised first, so that a wait or load still on the stack sees that its file is no longer the
    // current one, even though InitVars clears Loading for the new file.
    ++m_life->fileGeneration;
    m_file = std::move(file);
    m_blockCount = m_file ? blockCount : 0;
    InitVars();
}

void frmCDRead::CloseFile() {
    SetFile(nullptr, 0);
}

void frmCDRead::AllocateSlots() {
    for (auto& slot : m_slots) {
        slot.assign(kSlotBytes, 0);
    }
}

std::span<const uint8_t> frmCDRead::SlotBuffer(uint8_t slot) const {
    if (slot >= m_slots.size()) {
        return {};
    }
    return m_slots[slot];
}

// Only the bookkeeping is reset; the slots keep their memory and need no new AllocateSlots. With
// LastRequested at 0, the next request counts as forward unless it is for the last block.
void frmCDRead::InitVars() {
    SlotBlock.fill(kEmptySlot);
    SlotInUse.fill(false);
    LastRequested = 0;
    m_readBuffer.assign(kPieceBytes, 0);
    Loading = false;
    LoadSlot = 0;
    LoadBlock = 0;
    LoadFailed = false;
    tmrLoadData.SetEnabled(false);
}

void frmCDRead::SetCaption(const std::string& caption) {
    m_caption = caption;
    if (Loaded()) {
        SetWindowText(caption);
    }
}

void frmCDRead::Wait(const std::function<bool()>& done) {
    vb::WaitPumping(done, kLoadWaitLimit);
}

void frmCDRead::Pump() {
    const std::shared_ptr<Life> life = m_life;
    m_pumping = true;
    vb::WaitPumping([] { return true; }, std::chrono::milliseconds(0));
    // After the messages the window may be destroyed, and its member must then not be written.
    if (life->alive) {
        m_pumping = false;
    }
}

// Sorts the slots around the wanted block and frees the rest. With blocks 4, 7 and 5 in the slots
// and block 5 wanted, slot 2 is current, slot 0 previous and slot 1 free for the next load.
void frmCDRead::MarkSlots(int64_t block) {
    CurrentSlot = NextSlot = PrevSlot = kNotLoaded;
    for (uint8_t i = 0; i < 3; ++i) {
        SlotInUse[i] = false;
        if (SlotBlock[i] == kEmptySlot) {
            continue;
        }
        if (SlotBlock[i] == block) {
            CurrentSlot = i;
        } else if (SlotBlock[i] == block - 1) {
            PrevSlot = i;
        } else if (SlotBlock[i] == block + 1) {
            NextSlot = i;
        } else {
            continue;
        }
        SlotInUse[i] = true;
    }
}

uint8_t frmCDRead::FreeSlot(bool highest) const {
    for (int k = 0; k < 3; ++k) {
        const uint8_t i = uint8_t(highest ? 2 - k : k);
        if (!SlotInUse[i]) {
            return i;
        }
    }
    return kNotLoaded;
}

uint8_t frmCDRead::GetIndex(int64_t block) {
    // A read-ahead that failed since the last call is reported here, whichever block is wanted
    // now. The cache is emptied, so the call after this one starts afresh.
    if (LoadFailed) {
        InitVars();
        return kNotLoaded;
    }
    if (!m_file || block < 0 || block >= m_blockCount) {
        return kNotLoaded;
    }
    // Block 0 plays forward, the last block backward (applied last: a file of one block asks
    // backward for block 0).
    bool forward = block >= LastRequested || block == 0;
    if (block == m_blockCount - 1) {
        forward = false;
    }
    // Stored only after the direction is worked out, which compares the block with the request
    // before.
    LastRequested = block;
    MarkSlots(block);

    if (CurrentSlot == kNotLoaded) {
        const std::shared_ptr<Life> life = m_life;
        const uint64_t generation = life->fileGeneration;
        const auto gone = [life, generation] {
            return !life->alive || life->fileGeneration != generation;
        };
        // A load already running keeps its slot and block; wait for its end first. A request
        // made from the messages the loader lets run cannot wait for the loader under it.
        if (Loading && m_pumping) {
            return kNotLoaded;
        }
        if (Loading) {
            Wait([this, gone] { return gone() || !Loading; });
            if (gone()) {
                return kNotLoaded;
            }
            // The load that just ended may have brought this very block, or changed which slots
            // are free.
            MarkSlots(block);
        }
        if (!LoadFailed && CurrentSlot == kNotLoaded) {
            // A read-ahead whose tick has not come yet is replaced here, as Loading is still false
            // for it.
            LoadSlot = FreeSlot(false);
            LoadBlock = block;
            tmrLoadData.SetEnabled(true);
            Wait([this, gone] { return gone() || !tmrLoadData.Enabled(); });
            if (gone()) {
                return kNotLoaded;
            }
            if (tmrLoadData.Enabled()) { // the wait gave up
                return kNotLoaded;
            }
        }
        if (LoadFailed) {
            InitVars();
            return kNotLoaded;
        }
    }
    // The neighbour in the direction of play, unless a load is running (its slot and block
    // are not ours to change).
    if (!Loading) {
        // The timer is only turned on and nothing waits, so the caller can use its slot meanwhile.
        // FreeSlot passes over that slot because it is marked in use.
        if (forward && NextSlot == kNotLoaded && block + 1 < m_blockCount) {
            LoadSlot = FreeSlot(true);
            LoadBlock = block + 1;
            tmrLoadData.SetEnabled(true);
        } else if (!forward && PrevSlot == kNotLoaded && block > 0) {
            LoadSlot = FreeSlot(true);
            LoadBlock = block - 1;
            tmrLoadData.SetEnabled(true);
        }
    }
    return CurrentSlot;
}

void frmCDRead::LoadData() {
    // The messages let through between the pieces can bring another tick of the same timer.
    if (Loading) {
        return;
    }
    Loading = true;
    LoadFailed = false;
    const std::shared_ptr<Life> life = m_life;
    const uint64_t generation = life->fileGeneration;
    const auto gone = [&] { return !life->alive || life->fileGeneration != generation; };

    std::string why;
    if (LoadSlot > 2 || m_slots[LoadSlot].size() != kSlotBytes) {
        why = "no room for the block";
    } else if (!m_file || LoadBlock < 0 || LoadBlock >= m_blockCount) {
        why = "block " + std::to_string(LoadBlock) + " is not in the file";
    }
    // Local copies let the load end with the slot, block and file it began with, whatever the
    // messages change.
    const uint8_t slot = LoadSlot;
    const int64_t block = LoadBlock;
    const std::shared_ptr<const win::ReadOnlyFile> file = m_file;
    if (why.empty()) {
        // The slot's old block is partly overwritten from here on.
        SlotBlock[slot] = kEmptySlot;
    }
    for (int p = 0; why.empty() && p < kPieces; ++p) {
        SetCaption(std::to_string(p));
        Pump();
        if (gone()) {
            return; // the window or the file is no more: touch nothing
        }
        uint64_t offset = 0;
        if (SeekBlockOffset(block, int64_t(p) * int64_t(kPieceBytes), offset) != 0) {
            why = "block " + std::to_string(block) + " lies past any file";
            break;
        }
        if (auto read = file->ReadAt(offset, m_readBuffer); !read) {
            why = read.error().message;
            break;
        }
        Pump();
        if (gone()) {
            return;
        }
        const auto dst = std::span(m_slots[slot]).subspan(size_t(p) * kPieceBytes, kPieceBytes);
        if (kelvadi::copy_word(m_readBuffer, dst, kPieceBytes / 4) != kelvadi::Status::Ok) {
            why = "copy failed";
        }
    }
    Loading = false;
    if (why.empty()) {
        SlotBlock[slot] = block;
        // Marked at once, so that the read-ahead chosen next in GetIndex does not take this slot.
        SlotInUse[slot] = true;
        CurrentSlot = slot;
    } else {
        LoadFailed = true;
        if (onLoadError) {
            onLoadError(why);
        }
    }
    tmrLoadData.SetEnabled(false);
}

} // namespace mor::readerctl
