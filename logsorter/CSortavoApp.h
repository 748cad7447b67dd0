#pragma once
// Sortavo, the log file sorter: opens console logs, one document window each, and narrows their
// lines with filters while the console goes on writing them.

#include "platform/afx/WinApp.h"

class CMultiDocTemplate;

namespace mor::logsorter {

inline constexpr const char* kRegistryKey = "Morvest - Log File Sorter";
inline constexpr const char* kAppTitle = "Morvest Log File Sorter";

class CSortavoApp : public CWinApp {
public:
    CSortavoApp();
    BOOL InitInstance() override;
    // The program's menus and strings (once per process).
    static void RegisterResources();

    void OnFileOpen();
    void OnFileNew();
    void OnAppAbout();

    CMultiDocTemplate* m_pLogTemplate = nullptr;
};

} // namespace mor::logsorter
