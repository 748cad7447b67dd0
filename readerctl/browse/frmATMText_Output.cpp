// The text log saved to a text file and printed under the current image.
#include "readerctl/browse/frmATMText.h"

#include "platform/vb/VbCommonDialog.h"
#include "platform/vb/VbPrinter.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Clock.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"

namespace mor::readerctl {

namespace {

constexpr double kLeftInches = 0.5;
constexpr double kDateLeftInches = 0.55;
// The log lines start at this fixed height, which leaves the space above it for the heading, the
// date and the image.
constexpr double kLinesTopInches = 3.5;

// The date and time of the clock now, as the general date shows it.
std::string NowText() {
    // A tm counts years from 1900 and months from 0, hence the two additions below: tm_year 124
    // with tm_mon 0 is January 2024.
    const std::tm now = win::CurrentClock().LocalTime();
    const std::optional<UnitTime> time = UnitTimeOfDate(
        now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    // A clock time that has no unit time gives an empty text, and the heading then carries an
    // empty date line.
    return time ? GeneralDateText(*time) : std::string();
}

} // namespace

// Gives indexes into m_rows, not texts, for both kinds of output. They hold good only while the
// rows stay as they are, so callers fetch them just before the loop that uses them.
std::vector<int> frmATMText::LinesToWrite(bool selectedOnly) {
    if (selectedOnly) {
        return SelectedLines();
    }
    std::vector<int> lines(m_rows.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i] = int(i);
    }
    return lines;
}

void frmATMText::SaveAllLines() {
    m_selectedOnly = false;
    SaveLines(false);
}

void frmATMText::SaveSelectedLines() {
    m_selectedOnly = true;
    SaveLines(true);
}

void frmATMText::SaveLines(bool selectedOnly) {
    if (m_rows.empty()) {
        vb::MsgBox(GetResText(TextId::NoLinesToSave), vb::vbExclamation,
                   GetResText(TextId::Message));
        return;
    }
    vb::VbCommonDialog dialog(this);
    dialog.DialogTitle = GetResText(TextId::SaveTextData);
    dialog.Filter = GetResText(TextId::TextFile) + " (*.txt)|*.txt";
    dialog.DefaultExt = ".txt";
    dialog.FileName.clear();
    dialog.InitDir = fileSaveFolder ? fileSaveFolder() : std::string();
    dialog.Flags =
        vb::VbCommonDialog::cdlOFNOverwritePrompt | vb::VbCommonDialog::cdlOFNHideReadOnly;
    // With this set, a cancelled dialog comes back as the code cdlCancel, which the test below
    // tells apart from a dialog that failed.
    dialog.CancelError = true;
    const int shown = dialog.ShowSave();
    // Leaving without a name counts as a cancel and ends quietly. Any other nonzero code falls
    // through and is told as a problem.
    if (shown == vb::VbCommonDialog::cdlCancel || (shown == 0 && dialog.FileName.empty())) {
        return;
    }
    // A failed save is told, and the file of that name stays as it was: the lines go to a file
    // beside it that takes its place only once whole.
    std::string problem;
    if (shown != 0) {
        problem = "the save dialog failed (" + std::to_string(shown) + ")";
    } else if (auto path = win::ToNativePath(dialog.FileName); !path) {
        problem = path.error().message;
    } else {
        // The lines are picked after the dialog has closed, so the file gets the log and selection
        // as they stand then.
        const std::vector<int> lines = LinesToWrite(selectedOnly);
        size_t next = 0;
        // Each call fills one chunk and an empty chunk ends the file; next keeps the place between
        // calls. With 150 rows of 998 characters, each 1000 bytes with its line end, the chunks
        // hold 66, 66 and 18 rows, since a chunk closes at the first row that reaches 65536 bytes.
        auto written = win::WriteFileAtomically(path.value(), [&](std::string& chunk) {
            chunk.clear();
            for (; next < lines.size() && chunk.size() < 64 * 1024; ++next) {
                chunk += m_rows[size_t(lines[next])].shown;
                chunk += "\r\n";
            }
            return !chunk.empty();
        });
        if (!written) {
            problem = written.error().message;
        }
    }
    if (!problem.empty()) {
        vb::MsgBox("There has been a problem saving the data.\r\n" + dialog.FileName + ": " +
                       problem,
                   vb::vbExclamation, GetResText(TextId::Message));
    }
}

void frmATMText::PrintSelectedLines() {
    const bool printed = PrintLines();
    vb::MsgBox(GetResText(printed ? TextId::DataPrinted : TextId::PrintingProblem), vb::vbOKOnly,
               GetResText(TextId::Message));
}

// Prints heading, date, image and selected lines as one document. Each failure goes through fail,
// which kills the document, so success means that EndDoc itself returned 0.
bool frmATMText::PrintLines() {
    vb::VbPrinter& printer = vb::Printer();
    const auto fail = [&printer] {
        printer.KillDoc();
        return false;
    };
    if (printer.SetScaleMode(vb::vbInches) != 0) {
        return fail();
    }
    printer.SetFontSize(12);
    printer.SetFontBold(true);
    printer.SetCurrentX(kLeftInches);
    printer.SetCurrentY(0);
    if (printer.Print("ATM / POS Text Printout") != 0) {
        return fail();
    }
    printer.SetCurrentX(kDateLeftInches);
    if (printer.Print(NowText()) != 0) {
        return fail();
    }
    printer.SetFontSize(8);
    int16_t currentY = int16_t(printer.CurrentY());
    m_events.PrintPicture(currentY);
    // The event's handler may have changed the printer's scale and position, so both are set again
    // before the lines are placed.
    printer.SetScaleMode(vb::vbInches);
    printer.SetCurrentY(kLinesTopInches);
    printer.SetCurrentX(kLeftInches);
    if (printer.Print("") != 0) {
        return fail();
    }
    // A line that would run past the page's end starts the next page at its top.
    for (int index : LinesToWrite(true)) {
        const std::string& line = m_rows[size_t(index)].shown;
        if (printer.CurrentY() + printer.TextHeight(line) > printer.ScaleHeight()) {
            if (printer.NewPage() != 0) {
                return fail();
            }
        }
        printer.SetCurrentX(kLeftInches);
        if (printer.Print(line) != 0) {
            return fail();
        }
    }
    return printer.EndDoc() == 0;
}

} // namespace mor::readerctl
