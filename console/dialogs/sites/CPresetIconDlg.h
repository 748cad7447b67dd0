#pragma once
// The camera and preset a preset icon calls (template 2523), or in VCR mode the VCR (1 to 16)
// of a VCR icon. Only a dome may be chosen; its programmed presets are marked, a pair another
// preset icon of the map already shows is refused, and a preset not programmed yet can only
// be called up ("go to preset"), not stored. OK waits for a camera and a preset.

#include "platform/afx/Dialog.h"

#include <string>

class CLocatorDoc;
class CPTZCmraSite;
class CSite;
class ConsoleServices;

class CPresetIconDlg : public CDialog {
public:
    static constexpr UINT IDD = 2523;
    enum : UINT {
        IDC_CAMERA_LABEL = 1611,
        IDC_PRESET_LABEL = 1577,
        IDC_GOTO_PRESET = 1576,
        IDC_PRESETS = 1575,
        IDC_CAMERAS = 1037,
    };
    static constexpr int kVcrCount = 16;

    static const DialogTemplate& Template();

    explicit CPresetIconDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelectCamera();
    void OnSelectPreset();
    void OnGotoPreset();

    // The presets a dome offers: 0 to 61 on a HelixDome, else 0 to 9.
    static int PresetCount(const CPTZCmraSite& dome);
    // A preset is programmed when the dome's table holds it and its word is not a whole
    // thousand (0 included).
    static bool IsProgrammed(const CPTZCmraSite& dome, int preset);
    // A line of the camera list: the number, and for a camera that is set up its title ("*"
    // without one) or "Fixed Camera", the titles lined up ("7   Gate", "12  Fixed Camera").
    static std::string CameraLine(int number, const CSite* camera);

    int m_bNewIcon = 0;       // set by the opener
    int m_bGotoPreset = 0;    // 1 when "go to preset" closed the dialog
    CSite* m_pIcon = nullptr; // the icon edited (the document's); null for a new one
    int m_bVcrMode = 0;       // set by the opener
    int m_nCamera = -1;       // camera number, or VCR number - 1; the opener sets the start
    int m_nPreset = -1;

private:
    CPTZCmraSite* FindDome(int number) const;
    const CSite* FindCamera(int number) const;
    void FillPresets(const CPTZCmraSite& dome);
    void ShowPresets(bool show);
    void EnableButtons(bool ok, bool gotoPreset);
    bool IsShownElsewhere(int camera, int preset) const;

    ConsoleServices& m_services;
    CLocatorDoc* m_pDoc = nullptr;
};
