/*
 * Turns what the probes found into the lines of the report. Make runs the probes, which write
 * texts into numbered slots, and AddAdvice then counts the filled card slots to choose the advice.
 * Lines reads the slots in index order and skips empty ones, so a slot's number decides its place
 * on the screen.
 */
#include "cardprobe/CardReport.h"

namespace {

constexpr const char* kEmpty = "";
constexpr int kBlankSlot = 21;
constexpr int kFirstAdviceSlot = 22;
constexpr int kSecondAdviceSlot = 23;
constexpr int kDirectXSlot = 24;
constexpr int kDirectXNeededSlot = 25;

// The range ProbeFlashPointVgaCard writes to; it must move along with kFirstVgaSlot.
bool IsFlashPoint128(int slot) {
    return slot >= 0 && slot <= 4;
}

bool IsFlashPoint3D(int slot) {
    return slot >= 8 && slot <= 10;
}

} // namespace

CCardReport::CCardReport() {
    // Every reader looks at the first character of a slot, so a slot must never hold null.
    m_Slots.fill(kEmpty);
}

void CCardReport::Make(const DirectXProbe& directX) {
    // The results only fill slots; each probe goes on whatever the one before found.
    ProbeXPressCard();
    ProbeFlashBusMXCard();
    ProbeFlashBusMVCard();
    ProbeFlashPoint3DCard();
    ProbeFlashPointVgaCard();
    ProbeIntrigueCard();
    ProbeLightningCard();
    AddAdvice(directX);
}

void CCardReport::AddAdvice(const DirectXProbe& directX) {
    // A space is not an empty text, so Lines gives it a line: a blank row between cards and
    // advice. The count below stops before this slot.
    m_Slots[kBlankSlot] = " ";
    int cards = 0;
    for (int slot = 0; slot < kBlankSlot; ++slot) {
        if (*m_Slots[slot] == '\0') {
            continue;
        }
        ++cards;
        if (IsFlashPoint128(slot)) {
            m_Slots[kFirstAdviceSlot] = "Select Flashpoint 128 during install.";
        } else if (IsFlashPoint3D(slot)) {
            m_Slots[kSecondAdviceSlot] = "Select Flashpoint 3D during install.";
        }
    }
    // Replaces any advice the loop set, because two filled slots leave the choice open.
    if (cards >= 2) {
        m_Slots[kFirstAdviceSlot] = "Unable to determine which card is installed. Verify using the";
        m_Slots[kSecondAdviceSlot] = "Device Manager in the Control Panel, System folder.";
    }
    // Only here is directX asked; with a card found the version stays -1. An empty function counts
    // as 0, "No DirectX installed".
    if (cards == 0) {
        m_nDirectXVersion = directX ? directX() : 0;
        m_Slots[kDirectXSlot] = DirectXVersionText(m_nDirectXVersion);
        m_Slots[kFirstAdviceSlot] = "Flashpoint card not detected";
        m_Slots[kSecondAdviceSlot] = "Select 'Other or None' during install";
        m_Slots[kDirectXNeededSlot] =
            "DirectX 8 or better is required with DirectX compatible card";
    }
}

std::vector<ReportLine> CCardReport::Lines() const {
    std::vector<ReportLine> lines;
    // The first line lands at -6 + 25 = 19. With one FlashPoint 128 card its text is at 19, the
    // blank row at 44 and the advice at 69.
    int y = -6;
    for (const char* text : m_Slots) {
        if (*text != '\0') {
            y += kLineStep;
            lines.push_back({text, y});
        }
    }
    return lines;
}

const char* CCardReport::Slot(int index) const {
    if (index < 0 || index >= kSlotCount) {
        return kEmpty;
    }
    return m_Slots[static_cast<size_t>(index)];
}

const char* CCardReport::DirectXVersionText(int version) {
    // Codes match exactly, not by range: 0x801 would give the unknown text.
    switch (version) {
    case 0:
        return "No DirectX installed";
    case 0x100:
        return "DirectX 1 installed";
    case 0x200:
        return "DirectX 2 installed";
    case 0x300:
        return "DirectX 3 installed";
    case 0x500:
        return "DirectX 5 installed";
    case 0x600:
        return "DirectX 6 installed";
    case 0x601:
        return "DirectX 6.1 installed";
    case 0x700:
        return "DirectX 7";
    case 0x800:
        return "DirectX 8 or better installed";
    default:
        return "Unknown version of DirectX installed.";
    }
}
