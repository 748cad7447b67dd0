/*
 * Stands in for the control behind a subsystem under test. The subsystem gets this object as its
 * ControlContext; its calls either reach the fake members below or are noted in containers, and
 * the test reads those public members afterwards. Stored properties and member windows keep real
 * state between calls, so what is set or opened can be found again.
 */
#pragma once
// A control as a subsystem sees it, for testing a subsystem without the facade: events as typed
// rows, stored properties with their notices, member windows by name, layouts counted.

#include "readerctl/EventRecorder.h"

#include "platform/vb/VbPictureBox.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/UnitLinkService.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mor::readerctl::test {

class FakeControlContext : public ControlContext {
public:
    struct CountingDisplay : FakeDisplayService {
        // Notes the layout as it was passed and leaves the caller's variable unchanged.
        void LayoutScreens(int32_t& layout) override { layouts.push_back(layout); }
        std::vector<int> layouts;
    };

    VidmoraEvents& Raise() override { return events; }
    vb::VbPictureBox& Picture1() override { return picture1; }
    vb::VbPictureBox& Picture2() override { return picture2; }
    // No window to size.
    void SetControlSize(int32_t, int32_t) override {}
    // Null for every name, so a subsystem tested here has to cope with having no timer.
    vb::VbTimer* Timer(std::string_view) override { return nullptr; }
    ControlSettings& Settings() override { return settings; }
    CameraTitleSet& CameraTitles() override { return titles; }
    void LoadMenuCaptions() override { ++menuCaptionLoads; }
    // An unknown name gives a default Variant, and asking does not create an entry.
    com::Variant StoredProperty(std::string_view name) const override {
        auto found = stored.find(std::string(name));
        return found == stored.end() ? com::Variant() : found->second;
    }
    // A notice is added on every call, also when the value is the same as before, so setting one
    // property twice leaves two notices and one stored value.
    bool SetStoredProperty(std::string_view name, com::Variant value) override {
        stored[std::string(name)] = std::move(value);
        notices.emplace_back(name);
        return true;
    }
    std::shared_ptr<MemberWindow> OpenMemberWindow(const std::string& className) override {
        // The lookup inserts an empty slot for a new name and the reference lets the next lines
        // fill it. Later calls return the same window until it is closed.
        auto& window = windows[className];
        if (!window) {
            window = std::make_shared<MemberWindow>(className, link);
        }
        return window;
    }
    void CloseMemberWindow(const std::string& className) override {
        // Noted even if no such window is open. Erasing drops only the map's share, so a window
        // still held elsewhere lives on.
        closed.push_back(className);
        windows.erase(className);
    }
    std::shared_ptr<MemberWindow> FindMemberWindow(const std::string& className) const override {
        auto found = windows.find(className);
        return found == windows.end() ? nullptr : found->second;
    }
    WaitBox& Wait() override { return waitBox; }
    DisplayService& Display() override { return display; }
    UnitLinkService& UnitLink() override { return unitLink; }

    EventRecorder events;
    vb::VbPictureBox picture1;
    vb::VbPictureBox picture2;
    ControlSettings settings;
    CameraTitleSet titles;
    int menuCaptionLoads = 0;
    std::map<std::string, com::Variant> stored;
    std::vector<std::string> notices;
    // Shared with the windows opened here. Declared before them, so it is destroyed after the map.
    std::shared_ptr<ControlLink> link = std::make_shared<ControlLink>(ControlLink{this});
    std::map<std::string, std::shared_ptr<MemberWindow>> windows;
    std::vector<std::string> closed;
    // Notes what was shown; a modal show returns at once.
    struct NotedWaitBox : WaitBox {
        void Show(const std::string& text, WaitBoxMode mode) override {
            shown.push_back({text, mode});
        }
        void Unload() override { ++unloads; }
        std::vector<std::pair<std::string, WaitBoxMode>> shown;
        int unloads = 0;
    };
    NotedWaitBox waitBox;
    CountingDisplay display;
    FakeUnitLinkService unitLink;
};

} // namespace mor::readerctl::test
