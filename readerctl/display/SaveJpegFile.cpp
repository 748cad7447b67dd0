/*
 * Writes a DIB section to disk as a JPEG by describing its rows to the JPEG writer. A name that
 * cannot be converted and a write that fails end in the same report.
 */
#include "readerctl/display/SaveJpegFile.h"

#include "platform/imaging/JpegWriter.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/display/cDIBSection.h"

namespace mor::readerctl {

bool SaveJpegFile(const cDIBSection& section, const std::string& fileName, int32_t quality) {
    const imaging::BgrRows rows{section.DIBSectionBitsPtr(), section.Width(), section.Height(),
                                size_t(section.BytesPerScanLine()), imaging::RowOrder::BottomUp};
    // Only a starting value: both branches below replace it, so this text is not reported.
    Result<void> written = MakeError("no file name");
    if (const Result<std::filesystem::path> native = win::ToNativePath(fileName); native) {
        written = imaging::WriteJpegFile(native.value(), rows, quality);
    } else {
        written = native.error();
    }
    if (!written) {
        // The log gets the file name and the cause; the user sees only the fixed message.
        win::ReportWarning("SaveJpegFile: " + fileName + ": " + written.error().message);
        vb::MsgBox("Failed to save to JPG", vb::vbExclamation, "");
        return false;
    }
    return true;
}

} // namespace mor::readerctl
