/*
 * Runs the open-file dialog in the graphics folder and reduces the file picked to its bare name in
 * lower case. The folder check uses the full path, so it has to come before the folder part is
 * dropped. The result tells a cancelled dialog from a refused file, and only a chosen one carries
 * a name.
 */
#include "console/dialogs/maps/MapPicture.h"

#include "console/dialogs/files/CDataFileDialog.h"
#include "platform/afx/Prompts.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// The open-file dialog for pictures: any file the filter lists may be taken.
class CPictureFileDialog : public CDataFileDialog {
public:
    // As in MFC, zero accepts the name and lets the dialog close; any other value would keep it
    // open.
    BOOL OnFileNameOK() override { return FALSE; }
};

// A path that cannot be converted becomes an empty path instead of an error.
std::filesystem::path Native(const std::string& path) {
    mor::Result<std::filesystem::path> native = mor::win::ToNativePath(path);
    return native ? native.value().lexically_normal() : std::filesystem::path();
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool IsInGraphicsFolder(const std::string& graphicsFolder, const std::string& path) {
    return mor::win::IsInsideFolder(path, graphicsFolder);
}

MapPictureResult ChooseMapPicture(const std::string& graphicsFolder, const std::string& patterns,
                                  CWnd* parent, const PictureDialogTexts& texts) {
    CPictureFileDialog dialog;
    dialog.m_pParentWnd = parent;
    dialog.m_strTitle = "Select File";
    dialog.m_strFilterName = texts.filterName;
    dialog.m_strFilterPattern = patterns;
    dialog.m_dwFlags = CDataFileDialog::OFN_HIDEREADONLY | CDataFileDialog::OFN_OVERWRITEPROMPT;
    dialog.m_initialFolder = Native(graphicsFolder);
    if (dialog.DoModal() != IDOK) {
        return {PictureChoice::Cancelled, {}};
    }
    const std::string path = dialog.GetPathName();
    if (!IsInGraphicsFolder(graphicsFolder, path)) {
        AfxMessageBox(texts.outsideWarning);
        return {PictureChoice::Refused, {}};
    }
    return {PictureChoice::Chosen, Lower(dialog.GetFileName())};
}
