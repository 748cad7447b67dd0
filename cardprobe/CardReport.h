#pragma once
// The report cardprobe shows: 28 text slots, each a line when it holds a text. The probes fill
// the card slots; the advice and, when no card was found, the DirectX lines follow at once, so
// the whole report is made when the window is created and every painting draws it alike.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Answers the DirectX version code (0x800: DirectX 8 or better).
using DirectXProbe = std::function<int()>;

struct ReportLine {
    std::string text;
    int y = 0;
};

class CCardReport {
public:
    static constexpr int kSlotCount = 28;
    static constexpr int kLeft = 20;
    static constexpr int kLineStep = 25;

    CCardReport();

    // Runs the seven probes, then adds the advice; without a card, asks directX for the
    // version and adds its lines.
    void Make(const DirectXProbe& directX);

    // The probes, in the order Make runs them. Each answers 0 when it ran to the end, -1 for
    // no card (library missing or without an entry point, card not located, or an MV card
    // without a model bit).
    int ProbeXPressCard();
    int ProbeFlashBusMXCard();
    int ProbeFlashBusMVCard();
    int ProbeFlashPoint3DCard();
    int ProbeFlashPointVgaCard();
    int ProbeIntrigueCard();
    int ProbeLightningCard();

    // The lines to draw, top to bottom, with their y.
    std::vector<ReportLine> Lines() const;

    const char* Slot(int index) const;
    int DirectXVersion() const { return m_nDirectXVersion; }

    static const char* DirectXVersionText(int version);

private:
    void AddAdvice(const DirectXProbe& directX);

    // Empty text: no line.
    std::array<const char*, kSlotCount> m_Slots;
    int m_nDirectXVersion = -1;
};
