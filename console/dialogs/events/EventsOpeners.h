#pragma once
// How the console opens the events list and the activity log browser: the commands call
// these, and show a still the operator chose to View through `showStill` (the capture
// window's way of showing a file).

#include <functional>
#include <string>

class ConsoleServices;
class EventsPrinting;

namespace EventsOpeners {

using ShowStill = std::function<void(const std::string& windowsPath)>;

// The events of this login; a View shows its still.
void ShowEventsList(ConsoleServices& services, EventsPrinting* printing,
                    const ShowStill& showStill);

// The browser with both filters off; the login picked is shown in the events list, and the
// browser opens again until the operator cancels it. A View shows its still and ends there,
// as the still then fills the screen.
void BrowseActivityLogs(ConsoleServices& services, EventsPrinting* printing,
                        const ShowStill& showStill);

} // namespace EventsOpeners
