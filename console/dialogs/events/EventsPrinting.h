#pragma once
// What the events list prints through: the listing of its lines and a captured still, both on
// the default printer without a printer dialog. The console gives the printing of the
// framework; tests give a recorder.

#include <string>
#include <vector>

class EventsPrinting {
public:
    enum class Outcome { Printed, NoPicture, NoPrinter };

    virtual ~EventsPrinting() = default;

    // Document "Text": `title` centred on the first page, then `lines` page after page (at
    // least one page).
    virtual Outcome PrintListing(const std::string& title,
                                 const std::vector<std::string>& lines) = 0;
    // Document "Image": the still 150 mm wide at the top left corner, `caption` below it.
    // NoPicture when the still cannot be loaded.
    virtual Outcome PrintStill(const std::string& windowsPath,
                               const std::vector<std::string>& caption) = 0;
};
