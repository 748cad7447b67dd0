#pragma once
// What the framework's tests share: the Qt application (offscreen), pumping events until a
// condition holds, with a generous deadline that is never the thing under test. Qt stays in
// AfxTestSupport.cpp, so that a test that only pumps does not parse the widget headers.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWnd;

namespace mor::afx::test {

// The offscreen application, made once for the whole run. From then on a modal run asked for
// inside a paint fails the test (a test of that rule sets its own hook meanwhile).
void EnsureQtApp();

// Runs the event loop until `done` holds; false when the deadline passed first.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds deadline = std::chrono::seconds(20));

// Pages of a PDF file (what a print to the PDF printer made): its page objects, not the page
// tree ("/Type /Pages").
int PdfPageCount(const std::filesystem::path& file);

// Runs the events posted so far, deferred deletions included.
void Pump();

// How an operator picks an item of a pop-up menu on the screen.
enum class MenuPick { None = 0, Keys, Mouse };
struct ShownMenu {
    // The items' texts as shown, separators as "-".
    std::vector<std::string> items;
};
// Once the next pop-up menu shows, notes its items and picks the item with that text (keys:
// Down to it, then Return; mouse: a click on it), or closes it with Escape when no item has
// that text. The result fills in while the menu is up; it is read once the call that showed
// the menu returned.
std::shared_ptr<ShownMenu> PickInNextPopup(const std::string& itemText, MenuPick how);
// What of a list box's rows is hidden: each row whose text after its last tab ends beyond the
// rows' visible width (under the scroll bar, or past the edge), as "row: ends at N of M", and a
// horizontal scroll bar that shows. Empty when every row shows whole.
std::string HiddenRowEnds(const CWnd& list);

} // namespace mor::afx::test
