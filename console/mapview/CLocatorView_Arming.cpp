// Shunt, Arm and Stand By of the "H1" menu on the selected alarm contact, and "Clear All
// Alarms" of the "Video" menu. The state changes themselves live in AlarmArming; here they
// meet the application (active list, activity log) and the view (redraw, selection).

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/devices/AlarmStateTable.h"
#include "console/dialogs/alarms/CAlarmGroupsDlg.h"
#include "console/dialogs/memo/CMemoDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/AlarmArming.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/Prompts.h"
#include "platform/archive/StringArray.h"

namespace {

using mor::mapview::ArmingCommand;

// The console as the arming commands see it: the application's active list and activity
// log, and the view's icons.
class ViewArmingHost final : public mor::mapview::ArmingHost {
public:
    // Keeps references only. The commands below create it on the stack for one call, so it must
    // not outlive the application, view and document passed in.
    ViewArmingHost(CMor3App& app, CLocatorView& view, const CLocatorDoc& doc)
        : m_app(app), m_view(view), m_doc(doc) {}

    void AddActiveAlarm(int point) override { m_app.AddActiveAlarm(point); }
    void RemoveActiveAlarm(int point) override { m_app.RemoveActiveAlarm(point); }
    void AddActivity(const std::string& text) override { m_app.AddActivity(text, 0); }
    void RedrawAlarm(int point) override {
        // Tested before the cast to 16 bits: point 65536 would otherwise become 0 and redraw the
        // wrong icon.
        if (point < 0 || point > 0xFFFF) {
            return;
        }
        if (const auto* site =
                dynamic_cast<const CSite*>(m_doc.m_AlarmSites.Get(static_cast<uint16_t>(point)))) {
            m_view.InvalidateSite(site, 0);
        }
    }

private:
    CMor3App& m_app;
    CLocatorView& m_view;
    const CLocatorDoc& m_doc;
};

} // namespace

// The update handlers only grey the items; the command handlers here test the selection and the
// user again for themselves. That matters most for List Group and Instructions, which are always
// enabled and so can be chosen with nothing selected.
void CLocatorView::MapArmingCommands() {
    MapCommand(ID_ALARM_SHUNT, &CLocatorView::OnShunt);
    MapCommand(ID_ALARM_ARM, &CLocatorView::OnArm);
    MapCommand(ID_ALARM_STANDBY, &CLocatorView::OnStandBy);
    MapCommand(ID_CLEAR_ALL_ALARMS, &CLocatorView::ClearAllAlarms);
    MapUpdateUI(ID_ALARM_SHUNT, &CLocatorView::OnUpdateShunt);
    MapUpdateUI(ID_ALARM_ARM, &CLocatorView::OnUpdateArm);
    MapUpdateUI(ID_ALARM_STANDBY, &CLocatorView::OnUpdateStandBy);
    MapCommand(ID_ALARM_GROUP_SHUNT, &CLocatorView::OnGroupShunt);
    MapCommand(ID_ALARM_GROUP_ARM, &CLocatorView::OnGroupArm);
    MapCommand(ID_ALARM_LIST_GROUP, &CLocatorView::OnListGroup);
    MapCommand(ID_ALARM_INSTRUCTIONS, &CLocatorView::OnInstructions);
    MapUpdateUI(ID_ALARM_GROUP_SHUNT, &CLocatorView::OnUpdateGroupShunt);
    MapUpdateUI(ID_ALARM_GROUP_ARM, &CLocatorView::OnUpdateGroupArm);
    MapUpdateUI(ID_ALARM_LIST_GROUP, &CLocatorView::OnUpdateAlways);
    MapUpdateUI(ID_ALARM_INSTRUCTIONS, &CLocatorView::OnUpdateAlways);
    MapUpdateUI(ID_CLEAR_ALL_ALARMS, &CLocatorView::OnUpdateAlways);
}

// No value means that nobody is logged in, which callers must keep apart from a logged-in user
// whose level is 0.
std::optional<uint16_t> CLocatorView::UserShuntLevel() const {
    CMor3App* app = GetMor3App();
    const CUserSetup* user = app ? app->CurrentUser() : nullptr;
    if (!user) {
        return std::nullopt;
    }
    return user->m_Word2;
}

// Worked out afresh on each call from the selection, the user and the alarm states, so
// OnGroupShunt can use it to test the right to shunt as well as the menu handlers to grey their
// items.
mor::mapview::ArmingMenuState CLocatorView::ArmingMenu() const {
    CMor3App* app = GetMor3App();
    const CLocatorDoc* doc = GetDocument();
    if (!app || !doc) {
        return {};
    }
    // Null when nothing is selected or the selection is another kind of site; it is passed on as
    // it is.
    const auto* contact = dynamic_cast<const CAlarmSite*>(m_pSelectedSite);
    const std::optional<uint16_t> level = UserShuntLevel();
    // The 0 only stands in for a missing level; the entries that depend on a level are switched
    // off below in that case.
    mor::mapview::ArmingMenuState menu = mor::mapview::ArmingMenuStateOf(
        *doc, contact, level.value_or(0), app->AlarmStates(), app->AlarmCount());
    if (!level) {
        // Nobody logged in has no shunt level: only arming stays possible.
        menu.shunt = menu.standBy = menu.groupShunt = false;
    }
    return menu;
}

// The common path of Shunt, Arm and Stand By: test the right, change the state through
// AlarmArming, then drop the selection and tell the master. A refusal at any point leaves both the
// selection and the master untouched.
void CLocatorView::ArmSelected(ArmingCommand command) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    const auto* contact = dynamic_cast<const CAlarmSite*>(m_pSelectedSite);
    if (!app || !doc || !contact) {
        return;
    }
    // The shunt level is asked again as the command acts (the menu may have been drawn for
    // another user, or for nobody): a standby silences the contact as a shunt does.
    if (command == ArmingCommand::Shunt || command == ArmingCommand::StandBy) {
        const std::optional<uint16_t> level = UserShuntLevel();
        if (!level || !mor::mapview::MayShunt(*contact, *level)) {
            return;
        }
    } else if (!app->UserLoggedIn()) {
        // Arming asks for no shunt level, but somebody must be logged in.
        return;
    }
    ViewArmingHost host(*app, *this, *doc);
    // A false result means the command was not applied, so nothing may be reported to the master.
    if (!mor::mapview::ApplyArming(command, contact->m_Word2, contact->m_String3,
                                   app->AlarmStates(), host)) {
        return;
    }
    // The contact was fetched into a local pointer beforehand, so its point number can still be
    // read once the selection is gone.
    Deselect();
    // A slave tells its master. The master relays acknowledges only: a relayed shunt would
    // reach its slaves as trouble.
    const int n = contact->m_Word2;
    switch (command) {
    case ArmingCommand::Shunt:
        // Shunt and standby differ only in the case of their letter, S against s, so the case must
        // not be changed on the way.
        app->Role().ReportToMaster('S', n);
        break;
    case ArmingCommand::Arm:
        app->Role().ReportToMaster('a', n);
        break;
    case ArmingCommand::StandBy:
        app->Role().ReportToMaster('s', n);
        break;
    default:
        break;
    }
}

void CLocatorView::OnShunt() {
    ArmSelected(ArmingCommand::Shunt);
}

void CLocatorView::OnArm() {
    ArmSelected(ArmingCommand::Arm);
}

void CLocatorView::OnStandBy() {
    ArmSelected(ArmingCommand::StandBy);
}

void CLocatorView::OnUpdateShunt(CCmdUI* pCmdUI) {
    pCmdUI->Enable(ArmingMenu().shunt);
}

void CLocatorView::OnUpdateArm(CCmdUI* pCmdUI) {
    LoginBusy().store(1);
    pCmdUI->Enable(ArmingMenu().arm);
}

void CLocatorView::OnUpdateStandBy(CCmdUI* pCmdUI) {
    pCmdUI->Enable(ArmingMenu().standBy);
}

// Asks before it acts and tests the right on both sides of the question. Unlike ArmSelected, it
// keeps the selection and makes no report to the master here.
void CLocatorView::OnGroupShunt() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    const auto* contact = dynamic_cast<const CAlarmSite*>(m_pSelectedSite);
    if (!app || !doc || !contact || !ArmingMenu().groupShunt) {
        return;
    }
    // Anything but Yes, closing the box included, leaves the group as it was.
    if (AfxMessageBox("Warning! This Command Will Shunt   \t\nThe Entire Group Of Alarms! Proceed?",
                      MB_YESNO) != IDYES) {
        return;
    }
    // The question waited for an answer: a logout meanwhile ends the shunt's right.
    if (!ArmingMenu().groupShunt) {
        return;
    }
    ViewArmingHost host(*app, *this, *doc);
    // The selected contact's point number tells which group is meant, and the alarm count is the
    // number of points to go through.
    mor::mapview::ApplyGroupArming(ArmingCommand::GroupShunt, contact->m_Word2, *doc,
                                   app->AlarmCount(), app->AlarmStates(), host);
}

// Needs a logged-in user but neither a shunt level nor a confirmation, in contrast to the group
// shunt.
void CLocatorView::OnGroupArm() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    const auto* contact = dynamic_cast<const CAlarmSite*>(m_pSelectedSite);
    if (!app || !doc || !contact || !app->UserLoggedIn()) {
        return;
    }
    ViewArmingHost host(*app, *this, *doc);
    mor::mapview::ApplyGroupArming(ArmingCommand::GroupArm, contact->m_Word2, *doc,
                                   app->AlarmCount(), app->AlarmStates(), host);
}

// Only reads the document, so it asks for no login; without an alarm contact selected it does
// nothing.
void CLocatorView::OnListGroup() {
    CMor3App* app = GetMor3App();
    const CLocatorDoc* doc = GetDocument();
    const auto* contact = dynamic_cast<const CAlarmSite*>(m_pSelectedSite);
    if (!app || !doc || !contact) {
        return;
    }
    CStringArray lines;
    for (const std::string& line :
         mor::mapview::ListGroupLines(*doc, contact->m_Word2, app->AlarmCount())) {
        lines.Add(line);
    }
    CAlarmGroupsDlg list(this);
    // The dialog gets a pointer, not a copy, so the lines must stay alive until DoModal returns.
    list.m_pStrings = &lines;
    list.m_nListKind = CAlarmGroupsDlg::AlarmGroups;
    static_cast<void>(list.DoModal());
}

// Works for any kind of selected site, not just for alarm contacts.
void CLocatorView::OnInstructions() {
    if (!m_pSelectedSite) {
        return;
    }
    CMemoDlg memo(this);
    memo.m_strSubject = CMemoDlg::kInstructions;
    // An empty text is not passed on, so the dialog keeps whatever text it starts with.
    if (!m_pSelectedSite->m_String3.empty()) {
        memo.m_strText = m_pSelectedSite->m_String3;
    }
    // The result is dropped and nothing is written back to the site here.
    static_cast<void>(memo.DoModal());
}

void CLocatorView::OnUpdateGroupShunt(CCmdUI* pCmdUI) {
    pCmdUI->Enable(ArmingMenu().groupShunt);
}

void CLocatorView::OnUpdateGroupArm(CCmdUI* pCmdUI) {
    pCmdUI->Enable(ArmingMenu().groupArm);
}

// For items that need no state of their own; their handlers deal with a missing selection.
void CLocatorView::OnUpdateAlways(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}
