/*
 * Reads and changes single bits of a byte, tells the user about printing trouble, and marks audio
 * buffers free once the wave driver is done with them. The buffer callback runs on the driver's
 * thread and meets the interface thread only through the table's atomic flags, so it takes no
 * lock.
 */
#include "readerctl/core/SmallHelpers.h"

#include "platform/vb/VbError.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/core/UserTexts.h"

namespace mor::readerctl {

uint8_t GetBit(uint8_t value, uint8_t bit) {
    if (bit > 7) {
        return 0;
    }
    return static_cast<uint8_t>((value >> bit) & 1);
}

// Any value of `on` other than 0 sets the bit: bit 3 of 0x10 gives 0x18.
void SetBit(uint8_t& value, uint8_t bit, uint8_t on) {
    if (bit > 7) {
        return;
    }
    if (on) {
        value = static_cast<uint8_t>(value | (1u << bit));
    } else {
        value = static_cast<uint8_t>(value & ~(1u << bit));
    }
}

bool HasDefaultPrinter(const DefaultPrinterQuery& defaultPrinter) {
    // An empty query function counts as no printer.
    if (defaultPrinter && defaultPrinter()) {
        return true;
    }
    vb::MsgBox(GetResText(TextId::NoDefaultPrinter) + "\r\n" +
                   GetResText(TextId::InstallDefaultPrinter),
               vb::vbExclamation, GetResText(TextId::PrinterError));
    return false;
}

void TellPrintFailed(const std::string& what, int error) {
    win::ReportWarning(what + ": error " + std::to_string(error) + ": " + vb::ErrorText(error));
    vb::MsgBox(GetResText(TextId::PrintFailedNoPrinter), vb::vbOKOnly, GetResText(TextId::Message));
}

int32_t WaveOutDone(uintptr_t, uint32_t message, uintptr_t instance, uintptr_t param1, uintptr_t) {
    if (message != kWaveOutDone || instance == 0 || param1 == 0) {
        return 0;
    }
    auto* table = reinterpret_cast<AudioBufferTable*>(instance);
    const auto* header = reinterpret_cast<const WaveHeader*>(param1);
    if (header->user >= kAudioBufferCount) {
        return 0;
    }
    AudioBuffer& entry = (*table)[header->user];
    // Cleared before the release store below, so a thread that reads freeFlag as -1 with acquire
    // order sees this 0 too.
    entry.secondFlag.store(0, std::memory_order_relaxed);
    // Release: the interface thread that sees the buffer free also sees the driver done with it.
    entry.freeFlag.store(-1, std::memory_order_release);
    return 0;
}

} // namespace mor::readerctl
