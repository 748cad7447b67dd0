// The initial-setup record and the camera call table, both read from the open document.

#include "console/app/CMor3App.h"

#include "console/document/CLocatorDoc.h"
#include "console/site/CInitSetup.h"
#include "console/site/CameraCallWords.h"

#include <algorithm>
#include <span>

namespace {

// Minutes of the automatic logout by the record's choice 1-4; anything else is never.
int AutoLogoutMinutes(uint16_t choice) {
    // Choices 1, 2, 3 and 4 give 15, 30, 45 and 60 minutes; 0 or 5 gives 0, which stands for
    // never.
    return choice >= 1 && choice <= 4 ? 15 * choice : 0;
}

// Minutes between identity checks by the record's choice 1-4; anything else is never.
int IdCheckMinutes(uint16_t choice) {
    return choice >= 1 && choice <= 4 ? 30 * choice : 0;
}

} // namespace

void CMor3App::ApplyInitialSetup() {
    CLocatorDoc* doc = GetLocatorDoc();
    // No document, no object under the key and an object of another class all give null here, and
    // so the defaults below.
    const CInitSetup* record =
        doc ? dynamic_cast<const CInitSetup*>(doc->m_Keypads.Get(kInitialSetupKey)) : nullptr;
    m_bInitialSetupFound = record != nullptr;
    if (!record) {
        m_nMonitors = kMaxMonitors;
        m_nCameras = kDefaultCameras;
        m_nKeypads = kDefaultKeypads;
        m_nAlarms = kDefaultAlarms;
        m_nComPort = 1;
        m_nBaudChoice = 0;
        m_nVideoFormat = 0;
        m_nClockSyncOff = 0;
        m_nAutoLogoutMinutes = 0;
        m_nIdCheckMinutes = 0;
        return;
    }
    const auto& words = record->m_Words;
    // The record stores each count less one, so a stored 3 means 4 monitors, and the cap applies
    // after the addition.
    m_nMonitors = std::min(words[0] + 1, kMaxMonitors);
    m_nCameras = std::min(words[1] + 1, kMaxCameras);
    m_nKeypads = words[2] + 1;
    m_nAlarms = std::min(words[3] + 1, kMaxAlarms);
    // Only the low byte counts: a stored 0x0102 gives port 2.
    m_nComPort = words[4] & 0xFF;
    m_nBaudChoice = words[5] & 0xFF;
    m_nVideoFormat = words[6];
    if (m_nCaptureKind == CaptureKind::FlashPoint3D ||
        m_nCaptureKind == CaptureKind::FlashPointVga) {
        if (words[6] == 0) {
            m_pCapture->SetVideoConfig(0, 1, 1, 0);
        }
        m_pCapture->SetVideoAdjustments(2, static_cast<int16_t>(record->m_Word3));
    }
    m_nClockSyncOff = words[7];
    // The leading :: selects the file's own helper, even where the class has a member of the same
    // name.
    m_nAutoLogoutMinutes = ::AutoLogoutMinutes(record->m_Word1);
    m_nIdCheckMinutes = ::IdCheckMinutes(record->m_Word2);
}

void CMor3App::SwitchVideoStandard(int ntsc) {
    if (m_nCaptureKind != CaptureKind::FlashPoint3D &&
        m_nCaptureKind != CaptureKind::FlashPointVga) {
        return;
    }
    constexpr int16_t kCardVideoSource = 2;
    // The live picture is stopped while the card changes its configuration and started again
    // afterwards; a picture that was frozen before is therefore live on return.
    m_pCapture->VideoLive(0, kCardVideoSource);
    m_pCapture->SetVideoConfig(0, ntsc ? 0 : 1, 1, 0);
    m_pCapture->VideoLive(1, kCardVideoSource);
    m_bVideoLive = true;
}

void CMor3App::BuildCameraRecorderTable() {
    CLocatorDoc* doc = GetLocatorDoc();
    // Sized and zeroed before the document is checked, so old entries never survive a rebuild. The
    // max keeps a negative camera count from turning into a huge size.
    CameraCallTable.assign(static_cast<size_t>(std::max(m_nCameras, 0)), 0);
    if (!doc) {
        return;
    }
    for (int number = 0; number < m_nCameras; ++number) {
        const std::span<const uint16_t> words =
            CameraCallWords(doc->m_Cameras.Get(static_cast<uint16_t>(number)));
        if (words.empty()) {
            continue;
        }
        const uint16_t macroWord = words[0];
        const uint16_t receiverWord = words[1];
        const int receiver = receiverWord - 2;
        // The receiver goes in the low 16 bits and the macro in the high 16. Words 5 and 10 give
        // macro 4 and receiver 8, so 0x00040008; a receiver outside 1 to 1024 is stored as 0.
        uint32_t entry = receiver >= 1 && receiver <= 1024 ? static_cast<uint32_t>(receiver) : 0;
        if (macroWord != 1) {
            entry |= static_cast<uint32_t>(static_cast<uint16_t>(macroWord - 1)) << 16;
        }
        CameraCallTable[static_cast<size_t>(number)] = entry;
    }
}
