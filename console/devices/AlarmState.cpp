/*
 * Works out how one report letter changes the low byte of a point's word, and which letter a group
 * frame's bit amounts to for that point. GroupReportLetter drops bits that agree with what the
 * word already says; ApplyPointReportBits turns a letter and the old word into a new word plus
 * flags. Neither keeps state, so the caller has to store the result.
 */
#include "console/devices/AlarmState.h"

#include "console/devices/SerialFrame.h"

namespace mor::devices {

using namespace AlarmState;

PointReportChange ApplyPointReportBits(uint32_t word, char letter) {
    PointReportChange change{word, false, false};
    if ((word & Monitored) == 0 || (word & (IsAlarmPoint | IsAccessPoint)) == 0) {
        return change;
    }
    uint32_t low = word & ReportState;
    switch (letter) {
    case FrameLetter::AlarmActive:
        // A shunted point records the alarm without setting activated, so it does not join the
        // active list: 0x0A becomes 0x09.
        if (low & Shunted) {
            low = (low | Active) & ~Restored;
            break;
        }
        low &= ~Trouble;
        if (low & Acknowledged) {
            low &= ~Acknowledged;
            change.redraw = true;
        }
        if ((low & Active) == 0) {
            low |= Active;
            change.activated = true;
        }
        low &= ~Restored;
        {
            // A V that follows a W the idle scan has not seen, with no V before it.
            const bool offWithoutOn = (low & ReportedOff) && !(low & ReportedOn);
            // With only ReportedOff set, all three history bits go in: 0x20 becomes 0x71.
            // Otherwise history collapses to ReportedOn.
            low = (low & ~History) | (offWithoutOn ? History : ReportedOn);
        }
        break;
    case FrameLetter::Trouble:
        low |= Trouble | ReportedOn;
        if (low & Acknowledged) {
            low = (low & ~(Acknowledged | Restored)) | Active;
            change.redraw = true;
            change.activated = true;
        } else {
            low &= ~Restored;
            if ((low & Active) == 0) {
                low |= Active;
                change.activated = true;
            }
        }
        break;
    case FrameLetter::TroubleEnded:
        if ((low & Trouble) == 0) {
            break;
        }
        if (low & Acknowledged) {
            // The operator has already acknowledged it, so everything but the shunt is dropped.
            low &= Shunted;
            change.redraw = true;
        } else {
            low |= Restored;
        }
        break;
    case FrameLetter::AlarmNormal:
        if (low & Trouble) {
            // While trouble lasts, a return to normal is only noted; Active stays until the
            // trouble ends.
            low |= ReportedOff;
        } else if ((low & (Acknowledged | Shunted)) == 0) {
            low |= Restored | ReportedOff;
        } else if ((low & Acknowledged) == 0) {
            low &= Shunted;
        } else {
            // Trouble is clear on this path, so just history survives: 0x15 becomes 0x30.
            low = (low & ~0x0Fu) | ReportedOff;
            change.redraw = true;
        }
        break;
    default:
        return change;
    }
    change.word = (word & ~ReportState) | low;
    return change;
}

char GroupReportLetter(char groupLetter, bool set, uint32_t word) {
    if (groupLetter == FrameLetter::AlarmGroup) {
        if (set) {
            return (word & Active) == 0 ? FrameLetter::AlarmActive : 0;
        }
        // A clear bit reports normal just for a point that is active and not yet restored.
        return (word & Restored) == 0 && (word & Active) ? FrameLetter::AlarmNormal : 0;
    }
    if (groupLetter == FrameLetter::TroubleGroup) {
        if (set) {
            return (word & Trouble) == 0 ? FrameLetter::Trouble : 0;
        }
        return (word & Trouble) ? FrameLetter::TroubleEnded : 0;
    }
    return 0;
}

} // namespace mor::devices
