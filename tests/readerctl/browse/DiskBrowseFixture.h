#pragma once
// A control as the disk view and the grid editor see it: a fake context whose Custom calls are
// recorded, disk maps written by hand from the mini-header and mobile-record layouts, and
// helpers that drive the bars with the mouse in window messages.

#include "afx/AfxTestSupport.h"
#include "readerctl/FakeControlContext.h"
#include "readerctl/browse/DiskMapFixtures.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbPictureBox.h"
#include "readerctl/browse/DiskBrowse.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/MotionSearch.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

namespace mor::readerctl::test {

struct CustomCall {
    int16_t command = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
    bool operator==(const CustomCall&) const = default;
};

class DiskBrowseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        ResetDiskViewState();
        ResetMotionSearch();
        Tables() = SharedTables{};
        DiskBrowseHooks hooks;
        hooks.custom = [this](int16_t command, int32_t p1, int32_t p2) {
            customs.push_back({command, p1, p2});
            return 0;
        };
        hooks.stopPlay = [this] { ++stops; };
        hooks.closeRecordedFile = [this] { ++fileCloses; };
        // As the control's PlayCamera put does it: the single view of that camera.
        hooks.playCamera = [this](uint8_t camera) {
            control.display.Layout().SingleView = 1;
            control.SetStoredProperty("PlayCamera", com::Variant::Byte(camera));
            control.display.ShowLayout(0);
        };
        browse = std::make_unique<DiskBrowse>(control, std::move(hooks));
    }
    void TearDown() override {
        browse.reset();
        Tables() = SharedTables{};
    }

    void SetUnit(uint8_t kind, SourceKind source = SourceKind::Unit) {
        SourceState state = control.Source();
        state.kind = source;
        state.unitKind = kind;
        state.diskMap = DiskMapSource::UnitDisk;
        control.SetSource(state);
    }

    // A recorder's disk map as the unit link leaves it: the mini headers and a zeroed table.
    void SetRecorderMap(const std::vector<std::array<uint8_t, 32>>& entries) {
        SharedTables& t = Tables();
        t.DiskMapBytes.clear();
        for (const auto& e : entries) {
            t.DiskMapBytes.insert(t.DiskMapBytes.end(), e.begin(), e.end());
        }
        t.DiskMapCount = int32_t(entries.size());
        t.DiskBlockTable.assign(entries.size(), DiskBlockEntry{});
    }
    // N entries of block i, times 1000 + 10 i, camera 1 present.
    void SetPlainRecorderMap(int32_t n) {
        std::vector<std::array<uint8_t, 32>> entries;
        entries.reserve(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            entries.push_back(
                MiniHeader(uint32_t(i), 1000 + 10 * uint32_t(i), 1009 + 10 * uint32_t(i), 0x0001));
        }
        SetRecorderMap(entries);
    }

    // A mobile unit's table: per entry its state bits (1 alarm, 2 event, 3 protected) and
    // whether it closes an event, as the codec leaves the records.
    struct MobileEntry {
        uint32_t block;
        uint8_t state;
        uint8_t eventEnd;
    };
    void SetMobileMap(const std::vector<MobileEntry>& entries) {
        SharedTables& t = Tables();
        t.DiskBlockTable.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            kelvadi::DiskBlockRecord r{};
            r.opaque[0] = 1;
            r.begin = int32_t(5000 + 100 * i);
            r.end = int32_t(5099 + 100 * i);
            r.block = int32_t(entries[i].block);
            r.presence = 1;
            r.state = entries[i].state;
            r.eventEnd = entries[i].eventEnd;
            // The map entry holds the record's bytes as they came.
            static_assert(sizeof(DiskBlockEntry) == sizeof r);
            DiskBlockEntry e;
            std::memcpy(static_cast<void*>(&e), &r, sizeof e);
            t.DiskBlockTable.push_back(e);
        }
        t.DiskMapCount = int32_t(entries.size());
    }

    frmDiskView& Show() {
        browse->ShowDiskView();
        frmDiskView* view = browse->DiskViewWindow();
        EXPECT_NE(view, nullptr);
        return *view;
    }

    // The mouse on bar `row`, at x in columns of the level shown: window messages, as a
    // person's hand makes them.
    static LPARAM At(vb::VbPictureBox& bar, double x) {
        return MAKELPARAM(bar.ScaleToPixelX(x), 3);
    }
    void Press(frmDiskView& view, double x, int row = 0) {
        vb::VbPictureBox& bar = *view.Bar(row);
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(bar, x));
    }
    void Drag(frmDiskView& view, double x, int row = 0) {
        vb::VbPictureBox& bar = *view.Bar(row);
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(bar, x));
    }
    void Release(frmDiskView& view, double x, int row = 0) {
        vb::VbPictureBox& bar = *view.Bar(row);
        bar.SendMessage(WM_LBUTTONUP, 0, At(bar, x));
    }
    // Selects columns [from, to) and picks the menu item `item` (0: none).
    void Select(frmDiskView& view, double from, double to) {
        Press(view, from + 0.5);
        if (to > from + 1) {
            Drag(view, to + 0.5);
        }
        Release(view, to + 0.5);
    }
    // The command id the pop-up gives the visible item of that name.
    static UINT MenuId(frmDiskView& view, const char* name) {
        UINT id = 1;
        for (const auto& item : view.PopupMenu().items) {
            if (!item->visible || item->separator) {
                continue;
            }
            if (item->name == name) {
                return id;
            }
            ++id;
        }
        return 0;
    }

    static std::filesystem::path Shot(const char* name) {
        return std::filesystem::path(MOR_TEST_OUTPUT_DIR) / name;
    }

    FakeControlContext control;
    std::unique_ptr<DiskBrowse> browse;
    std::vector<CustomCall> customs;
    int stops = 0;
    int fileCloses = 0;
};

} // namespace mor::readerctl::test
