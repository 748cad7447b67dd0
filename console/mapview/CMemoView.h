#pragma once
// The view of the report windows: an edit view that shows the system programming report, in
// a fixed-pitch font on screen and a larger one on paper ([PrinterSetup] "Resolution").

#include "console/mapview/SystemReport.h"
#include "platform/afx/EditView.h"
#include "platform/afx/GdiObjects.h"

#include <string>

class CLocatorDoc;
class ConsoleSettings;

class CMemoView : public CEditView {
public:
    // The fonts' face: the mapper takes a fixed-pitch font when the system has none of it.
    static constexpr const char* kFaceName = "MS-DOS CP 437";
    static constexpr BYTE kOemCharset = 255;
    static constexpr BYTE kFixedModern = FIXED_PITCH | FF_MODERN;

    // The fonts from the console's settings.
    CMemoView();
    explicit CMemoView(const ConsoleSettings& settings);

    void OnInitialUpdate() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Writes the report the document asks for (m_nReportKind) as the whole text of the view,
    // with the data test level of the profile in programming mode; after a repair, offers to
    // save the data files.
    void WriteSystemProgrammingReport();
    // The same on `doc` with the writer's context given; `dataFile` is what a save writes.
    void WriteSystemProgrammingReport(CLocatorDoc& doc, SystemReport::Context& context,
                                      const std::string& dataFile);

    // [MonitorSize] "DataTest" in programming mode; 0 (report only) outside it.
    static int DataTestLevel(bool programmingMode, const ConsoleSettings& settings);

    // [PrinterSetup] "Resolution" (40 when missing), written back at once so it can be edited.
    static int PrinterFontHeight(const ConsoleSettings& settings);

    CFont m_ScreenFont;
    CFont m_PrinterFont;
};
