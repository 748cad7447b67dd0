// What the main frame's commands open: the users and their rights, the initial setup, the maps
// and the time schedules (each dialog checks the privilege that guards it; the frame enables the
// commands by the same rights), and the card builds' still for the Capture button.

#include "console/app/CMor3App.h"

#include "console/dialogs/maps/CEditMapDlg.h"
#include "console/dialogs/maps/CNewMapDlg.h"
#include "console/dialogs/schedules/CTimeScheduleDlg.h"
#include "console/dialogs/setup/CInitialSetupDlg.h"
#include "console/dialogs/switcher/CAlarmResponsesDlg.h"
#include "console/dialogs/switcher/CFunctionDescriptionDlg.h"
#include "console/dialogs/switcher/CMacroDlg.h"
#include "console/dialogs/users/CUsersDlg.h"
#include "console/frame/CMainFrame.h"

void CMor3App::PlugSetupDialogs(CMainFrame& frame) {
    ConsoleDialogs& dialogs = frame.m_dialogs;
    dialogs.users = [this, &frame] { return RunUsersDialog(*this, &frame); };
    dialogs.initialSetup = [this, &frame] { return RunInitialSetupDialog(*this, &frame); };
    dialogs.mapSetup = [this, &frame] { return RunEditMapDialog(*this, &frame); };
    dialogs.timeSchedule = [this, &frame] { return RunTimeScheduleDialog(*this, &frame); };
    dialogs.alarmResponses = [this, &frame] {
        CAlarmResponsesDlg dialog(*this, &frame);
        return static_cast<int>(dialog.DoModal());
    };
    dialogs.macros = [this, &frame] {
        CMacroDlg dialog(*this, &frame);
        return static_cast<int>(dialog.DoModal());
    };
    dialogs.functionDescription = [this, &frame] {
        CFunctionDescriptionDlg dialog(*this, &frame);
        return static_cast<int>(dialog.DoModal());
    };
    // The dialog files the new map itself; an empty name leaves the frame nothing to do.
    dialogs.newMap = [this, &frame](ConsoleDialogs::NewMap& map) {
        map = {};
        return RunNewMapDialog(*this, &frame);
    };
    // The card builds' still of the live camera (the DirectShow builds take theirs from the
    // streaming source).
    dialogs.saveStill = [&frame](const std::tm& when) {
        return frame.m_wndVideo.SaveCaptureFile(when) != 0;
    };
}
