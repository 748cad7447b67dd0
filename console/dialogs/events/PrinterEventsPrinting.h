#pragma once
// The events list's printing on the default printer through the framework's printer DC: the
// listing in a fixed-pitch font (its columns are padded with spaces) and a captured still.

#include "console/dialogs/events/EventsPrinting.h"

class PrinterEventsPrinting : public EventsPrinting {
public:
    Outcome PrintListing(const std::string& title, const std::vector<std::string>& lines) override;
    Outcome PrintStill(const std::string& windowsPath,
                       const std::vector<std::string>& caption) override;

    // The listing lines one page of the default printer holds; 0 without a printer.
    static int LinesPerPage();
};
