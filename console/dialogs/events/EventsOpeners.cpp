/*
 * Runs the events list modally, either once for the current login or in a loop with the log
 * browser, and hands a still chosen for viewing to the caller's callback. RunEvents is the common
 * step: its result tells the browsing loop whether to stop.
 */
#include "console/dialogs/events/EventsOpeners.h"

#include "console/app/ConsoleServices.h"
#include "console/dialogs/events/CActivityLogDlg.h"
#include "console/dialogs/events/CEventsDlg.h"
#include "console/document/CLocatorDoc.h"

namespace EventsOpeners {

namespace {

// Runs the events list; true when it ended with a still to view.
bool RunEvents(CEventsDlg& dialog, const ShowStill& showStill) {
    if (dialog.DoModal() != CEventsDlg::kViewResult) {
        return false;
    }
    // An empty callback shows nothing, yet the result is still true, so the browsing loop ends
    // either way.
    if (showStill) {
        showStill(dialog.m_strCaptureFile);
    }
    return true;
}

} // namespace

void ShowEventsList(ConsoleServices& services, EventsPrinting* printing,
                    const ShowStill& showStill) {
    CEventsDlg dialog(services, printing);
    dialog.m_bUserLog = 0;
    RunEvents(dialog, showStill);
}

void BrowseActivityLogs(ConsoleServices& services, EventsPrinting* printing,
                        const ShowStill& showStill) {
    for (;;) {
        // A new browser is built on each pass, so filters changed in the previous pass do not
        // carry over.
        CActivityLogDlg browser(services);
        browser.m_strUserFilter = CActivityLogDlg::kAll;
        browser.m_strMonthFilter = CActivityLogDlg::kAll;
        const CLocatorDoc* doc = services.Document();
        if (browser.DoModal() != IDOK || doc == nullptr) {
            return;
        }
        CEventsDlg events(services, printing);
        events.m_bUserLog = 1;
        events.m_strLogFile = CActivityLogDlg::LogFileOf(*doc, browser.m_strSelection);
        if (RunEvents(events, showStill)) {
            return;
        }
    }
}

} // namespace EventsOpeners
