#pragma once
// What the site setup dialogs share: reading and setting their combo boxes and check boxes by
// id, saving the .2nd file, and the recorder input choice of the camera dialogs.

#include "console/dialogs/sites/RecorderInputSeam.h"
#include "platform/afx/AfxTypes.h"

#include <cstdint>
#include <optional>
#include <string>

class CBaseCameraSite;
class CMapWordToOb;
class CSite;
class CDialog;
class ConsoleServices;
class CWnd;
class CLocatorDoc;
class CVorn;

namespace site_dialog {

// The selected position of a combo box, 0 ("None") when none is selected.
int Selected(const CDialog& dialog, UINT id);
// Selects `position`, or the first line when the list is shorter.
void Select(CDialog& dialog, UINT id, int position);
bool Checked(const CDialog& dialog, UINT id);
void SetChecked(CDialog& dialog, UINT id, bool checked);
// A choice in the number list `list`, which showed `previous`: the number chosen, or nothing
// when none is or the same one again (the focus then moves to `focusOnSame`, to the next
// control when that is 0).
std::optional<int> NewChoice(CDialog& dialog, UINT list, int previous, UINT focusOnSame = 0);

// Writes the iconic (.2nd) file, as every site setup dialog does after a change.
void SaveIconicFile(CLocatorDoc& doc);
// Files a site the dialog placed under `key` of `sites`, on the current map's list too.
void FileOnCurrentMap(CLocatorDoc& doc, CMapWordToOb& sites, uint16_t key, CSite* site);

// A camera's link to its recorder, as the dialogs keep it until the camera is saved.
struct RecorderLink {
    CVorn* recorder = nullptr;
    int number = -1; // -1: none
    int input = 0;
};

// The link of a camera (none without one), and back into a camera being saved.
RecorderLink RecorderLinkOf(const CBaseCameraSite* camera);
void StoreRecorderLink(const RecorderLink& link, CBaseCameraSite& camera);

// The recorder input button: the message when no map holds a recorder, else the recorder
// dialog (when there is one) for `camera`; an answer changes `link`.
void ChooseRecorderInput(CLocatorDoc* doc, const RecorderInputChooser& chooser,
                         const std::string& mapName, int camera, RecorderLink& link);

// The auxiliary buttons of camera `number`, kept in the camera's own record; without such a
// camera the operator is told and the dialog opens without one.
void OpenCameraButtons(ConsoleServices& services, CWnd* parent, int number);

} // namespace site_dialog
