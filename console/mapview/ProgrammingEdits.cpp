// The questions and alarm-state effects of deleting a site in programming mode.

#include "console/mapview/ProgrammingEdits.h"

#include "console/site/CSite.h"
#include "platform/base/Format.h"

namespace mor::mapview {

namespace {

// The icon number that marks a recorder among sites tagged 3, 4 or 12; other icons under those
// tags are asked about by name.
constexpr uint16_t kRecorderPresetIcon = 80;

} // namespace

// The tag is tested before the icon and the plain site question comes last, so a site tagged 14
// with icon 75 gets the alarm question. Recorders are numbered from 0 inside and from 1 on screen:
// an m_Word2 of 0 asks "Delete VCR # 1 ?".
std::string DeleteQuestion(const CSite& site) {
    const uint8_t tag = site.m_Byte;
    if (tag == 3 || tag == 4 || tag == 12) {
        if (site.m_Word1 == kRecorderPresetIcon) {
            return mor::Format("Delete VCR # %u ?", unsigned(site.m_Word2) + 1);
        }
        const std::string& name = site.m_String1;
        // A name without a tab is shown whole.
        const size_t tab = name.find('\t');
        // A name such as "Gate\tPreset" asks for its kind: "Delete This Preset ?".
        return mor::Format("Delete This %s ?",
                           (tab == std::string::npos ? name : name.substr(tab + 1)).c_str());
    }
    if (tag == 14) {
        return mor::Format("If Deleted, Alarm Will Be Removed From \r\nAlarm Group List. Delete "
                           "Alarm %u ?",
                           unsigned(site.m_Word2));
    }
    if (site.m_Word1 == 75 || site.m_Word1 == 76) {
        return "Delete Talk Icon ?";
    }
    return mor::Format("Delete Site %u ?", unsigned(site.m_Word2));
}

void ApplySiteDeletion(const CLocatorDoc::SiteDeletion& deletion, devices::AlarmStateTable& states,
                       std::atomic<int>& shuntedCount) {
    if (!deletion.deleted) {
        return;
    }
    // Each alarm number is tested with Holds on its own, so a deletion may touch either, both or
    // neither.
    if (devices::AlarmStateTable::Holds(deletion.resetAlarm)) {
        const std::optional<devices::AlarmStateTable::Change> change =
            states.Update(deletion.resetAlarm, [](uint32_t) { return 0u; });
        // The word from before the reset decides, since the new word has no Shunted bit left to
        // test.
        if (change && (change->before & devices::AlarmState::Shunted) != 0) {
            int count = shuntedCount.load();
            // A failed exchange reloads count, so the loop retries with the current value and
            // stops if it has meanwhile reached 0.
            while (count > 0 && !shuntedCount.compare_exchange_weak(count, count - 1)) {
            }
        }
    }
    if (devices::AlarmStateTable::Holds(deletion.statusContactAlarm)) {
        states.ClearBits(deletion.statusContactAlarm, devices::AlarmState::StatusContact);
    }
}

} // namespace mor::mapview
