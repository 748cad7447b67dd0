/*
 * Writes Picture1's image to disk, either under a name the caller supplies or as a numbered
 * snapshot, and deletes the snapshots on request. The SaveFolder setting links these paths:
 * SaveFile sets it, the others read it, and LibrarySnapshot is asked for the form that keeps the
 * numbering. SaveFile reports failure to the user in a message box, while the snapshot functions
 * return errors to their caller.
 */
#include "readerctl/display/Snapshots.h"

#include "platform/afx/Dib.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/display/SaveJpegFile.h"
#include "readerctl/display/cDIBSection.h"
#include "readerctl/display/frmSnapshot.h"

namespace mor::readerctl {

namespace {

constexpr int32_t kJpegQuality = 90;
// A fixed allowance checked before a snapshot is taken, not the size of the image at hand.
constexpr double kSnapshotMegabytes = 1.5;

bool SaveAsJpeg(ControlContext& control, const std::string& fileName) {
    vb::VbPictureBox& picture = control.Picture1();
    const CSize size = picture.ImageSize();
    cDIBSection section;
    if (!section.Create(size.cx, size.cy)) {
        win::ReportWarning("SaveFile: no DIB section of " + std::to_string(size.cx) + " x " +
                           std::to_string(size.cy));
        return false;
    }
    // The negative width and height stand for the section's full size, which was just made equal
    // to the picture's.
    section.LoadPictureBlt(&picture.ImageDC(), 0, 0, -1, -1);
    return SaveJpegFile(section, fileName, kJpegQuality);
}

Result<void> SaveAsBitmap(ControlContext& control, const std::string& fileName) {
    const Result<std::filesystem::path> native = win::ToNativePath(fileName);
    if (!native) {
        return native.error();
    }
    return afx::WriteBmpFile(native.value(), control.Picture1().Image());
}

} // namespace

void SaveFile(ControlContext& control, const std::string& fileName) {
    std::string& saveFolder = control.Settings().Strings.SaveFolder;
    // Set before anything is written, so the folder stays changed even when the save fails.
    saveFolder = PathPart(fileName, kPathFolder);
    // The last three characters are compared exactly, in lower case: "view.jpg" becomes a JPEG,
    // "view.JPG" a bitmap.
    const bool jpeg = fileName.size() >= 3 && fileName.compare(fileName.size() - 3, 3, "jpg") == 0;
    bool saved = false;
    if (jpeg) {
        saved = SaveAsJpeg(control, fileName);
    } else if (Result<void> written = SaveAsBitmap(control, fileName); written) {
        saved = true;
    } else {
        win::ReportWarning("SaveFile: " + written.error().message);
    }
    if (!saved) {
        vb::MsgBox(GetResText(TextId::PictureSaveFailed) + " '" + fileName + "'", vb::vbExclamation,
                   "");
        if (!jpeg) {
            // The bitmap's failure ends here, before the numbering, as it always has.
            return;
        }
    }
    frmSnapshot& snapshot = LibrarySnapshot(saveFolder);
    // The index is zeroed before the search, so the count from an earlier folder is not the
    // starting point.
    snapshot.sIndex = 0;
    snapshot.FindSnapShotIndex(saveFolder);
}

// A full disk is told to the container and still returns Ok; a failed write returns its error and
// raises no event.
Result<void> TakeSnapshot(ControlContext& control) {
    const std::string saveFolder = control.Settings().Strings.SaveFolder;
    frmSnapshot& snapshot = LibrarySnapshot(saveFolder);
    if (!snapshot.ThereIsEnoughSpace(saveFolder, kSnapshotMegabytes)) {
        control.Raise().GenericStringCommand(ContainerText::Snapshot, "Disk Full");
        return Ok();
    }
    Result<std::string> name =
        snapshot.TakeSnapshot(saveFolder, afx::EncodeBmp(control.Picture1().Image()));
    if (!name) {
        return name.error();
    }
    control.Raise().GenericStringCommand(ContainerText::Snapshot, name.value());
    return Ok();
}

Result<void> AskDeleteSnapshots(ControlContext& control) {
    // Any answer but Yes ends with Ok and deletes nothing.
    if (vb::MsgBox(GetResText(TextId::ConfirmDeleteSnapshots), vb::vbYesNo,
                   GetResText(TextId::Message)) != vb::vbYes) {
        return Ok();
    }
    const std::string saveFolder = control.Settings().Strings.SaveFolder;
    return LibrarySnapshot(saveFolder).DeleteSnapshots(saveFolder);
}

} // namespace mor::readerctl
