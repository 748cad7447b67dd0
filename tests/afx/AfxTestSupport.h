#pragma once
// What the framework's tests share: the Qt application (offscreen), pumping events until a
// condition holds, with a generous deadline that is never the thing under test. Qt stays in
// AfxTestSupport.cpp, so that a test that only pumps does not parse the widget headers.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

class CWnd;

namespace mor::afx::test {

// The offscreen application, made once for the whole run.
void EnsureQtApp();

// Runs the event loop until `done` holds; false when the deadline passed first.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds deadline = std::chrono::seconds(20));

// Pages of a PDF file (what a print to the PDF printer made): its page objects, not the page
// tree ("/Type /Pages").
int PdfPageCount(const std::filesystem::path& file);

// Runs the events posted so far, deferred deletions included.
void Pump();

// What of a list box's rows is hidden: each row whose text after its last tab ends beyond the
// rows' visible width (under the scroll bar, or past the edge), as "row: ends at N of M", and a
// horizontal scroll bar that shows. Empty when every row shows whole.
std::string HiddenRowEnds(const CWnd& list);

} // namespace mor::afx::test
