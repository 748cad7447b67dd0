// Events and activities: one stamped line each for the event list, the user's activity log
// and, with the long log, the log file. Whose file a line goes to follows who is logged in:
// an event after a logout waits in the event list, and the next login copies it into its new
// file; it never goes into the file of the user logged in before. An event while the login
// box of the start or of a closed station is up goes into no user's file, but for a failed
// login, which waits for the next user's file as after a logout.

#include "console/app/CMor3App.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/CLogEntry.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"

namespace {

// Month, day, two-digit year, two blanks, the time, three blanks and a tab.
std::string EventStamp(const std::tm& local) {
    return mor::FormatTime("%m/%d/%y  %H:%M:%S   \t", local);
}

std::tm LocalTimeOf(std::time_t when) {
    if (when == 0) {
        return mor::win::CurrentClock().LocalTime();
    }
    // The GUI thread's: the only one that records with a time of its own.
    std::tm local{};
    if (const std::tm* converted = std::localtime(&when)) {
        local = *converted;
    }
    return local;
}

bool Holds(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

} // namespace

void CMor3App::AddEvent(const std::string& text) {
    if (!OnGuiThread()) {
        QueueEventForGui(text);
        return;
    }
    // What other threads recorded before comes first, in the file of whoever was logged in.
    RecordWaitingEvents();
    RecordEvent(text, LocalTimeOf(0));
}

void CMor3App::AddLoginFailure(const std::string& text) {
    RecordEvent(text, LocalTimeOf(0), EventKeeping::ForNextUser);
}

void CMor3App::RecordEvent(const std::string& text, const std::tm& when, EventKeeping keeping) {
    const std::string line = EventStamp(when) + text;
    if (CLocatorDoc* doc = GetLocatorDoc()) {
        if (UserLoggedIn()) {
            doc->AppendToActivityLog(line);
        } else if (keeping == EventKeeping::ForNextUser) {
            // A failed login leaves its trace in the next user's file whichever box it was
            // typed in.
            doc->AddToEventList(line);
        } else if (m_bLoggedIn == 0) {
            // After a logout: kept for the next user's file. A shunted alarm's reports and
            // points no site holds are not.
            if (!Holds(text, "Shunted") && !Holds(text, "Not Valid")) {
                doc->AddToEventList(line);
            }
        }
        // Else the login box of the start or of a closed station is up: no user's file is
        // open and none is waiting for the line (the long log keeps it).
    }
    if (TestAppFlags(AppFlag::LongLog)) {
        CLogEntry{text};
    }
}

void CMor3App::AddActivity(const std::string& text, std::time_t when) {
    const std::string line = EventStamp(LocalTimeOf(when)) + text;
    if (CLocatorDoc* doc = GetLocatorDoc()) {
        doc->AddToEventList(line);
        doc->WriteUserLogLine(line);
    }
    if (TestAppFlags(AppFlag::LongLog)) {
        CLogEntry{text};
    }
}
