// The address book's windows over a registry store of the test's own, on the offscreen
// platform with virtual time: the list window and the entry window as the operator drives them
// while they are shown modally, the broadcast list, and Custom 131 that picks the link entry.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/unitlink/DiscoveryTestSupport.h"
#include "readerctl/unitlink/LinkTestContext.h"

#include "platform/afx/Button.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "readerctl/core/CommandRow.h"
#include "readerctl/unitlink/UnitLink.h"
#include "readerctl/unitlink/clsDataEntry.h"
#include "readerctl/unitlink/frmAddEdit.h"
#include "readerctl/unitlink/frmListEditSelect.h"
#include "readerctl/unitlink/frmRQAddr.h"

#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;

constexpr const char* kPasswordMessage =
    "Only numeric characters 1 through 9 are allowed as password characters.";

// What the caller of ShowSelectEditBox or ShowAddrBook gets back.
struct Picked {
    int16_t result = -1;
    std::string type = "T";
    std::string description = "D";
    std::string address = "A";
    std::string password = "P";
};

class AddressBookWindowsTest : public DriveRootTest {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        DriveRootTest::SetUp();
        book = std::make_unique<clsDataEntry>();
        scheduler.onPump = [this] { NextStep(); };
        // Time goes on while a window waits for the operator's next step; a step that never
        // comes closes the windows rather than holding the test.
        host.Load();
        ticker.onTimer = [this] {
            if (++idleTicks > 600) {
                ADD_FAILURE() << "a window waited for an operator step that never came";
                CloseWindows();
            }
        };
        ticker.SetEnabled(true);
    }
    virtual clsDataEntry* Current() { return book.get(); }
    void CloseWindows() {
        if (Current() == nullptr) {
            return;
        }
        if (frmListEditSelect* list = Current()->ListWindow()) {
            if (list->EntryWindow()) {
                list->EntryWindow()->Unload();
            }
            list->Unload();
        }
        if (frmRQAddr* window = Current()->BroadcastWindow()) {
            window->Unload();
        }
    }
    void TearDown() override {
        ticker.SetEnabled(false);
        host.Unload();
        scheduler.onPump = nullptr;
        EXPECT_TRUE(steps.empty()) << steps.size() << " operator steps never ran";
        DriveRootTest::TearDown();
    }

    // What the operator does once the window it needs is shown. A step is taken off the queue
    // before it runs, so a window it opens modally pumps on to the next one.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void NextStep() {
        if (!steps.empty() && steps.front().ready()) {
            Step step = std::move(steps.front());
            steps.pop_front();
            idleTicks = 0;
            step.act();
        }
    }
    void OnList(std::function<void(frmListEditSelect&)> act) {
        steps.push_back({[this] {
                             frmListEditSelect* list = Current()->ListWindow();
                             return list != nullptr && list->Loaded() &&
                                    list->EntryWindow() == nullptr;
                         },
                         [this, act] { act(*Current()->ListWindow()); }});
    }
    void OnEntry(std::function<void(frmAddEdit&)> act) {
        steps.push_back({[this] {
                             frmListEditSelect* list = Current()->ListWindow();
                             return list != nullptr && list->EntryWindow() != nullptr &&
                                    list->EntryWindow()->Loaded();
                         },
                         [this, act] { act(*Current()->ListWindow()->EntryWindow()); }});
    }
    void OnBroadcast(std::function<void(frmRQAddr&)> act) {
        steps.push_back({[this] {
                             frmRQAddr* window = Current()->BroadcastWindow();
                             return window != nullptr && window->Loaded();
                         },
                         [this, act] { act(*Current()->BroadcastWindow()); }});
    }
    static void Press(mor::vb::VbForm& form, const char* name, int index = -1) {
        auto* button = static_cast<CButton*>(form.Control(name, index));
        ASSERT_NE(button, nullptr) << name;
        button->Click();
    }
    // A key pressed by the operator in a control of a shown window, the control focused first.
    static void Key(CWnd& control, Qt::Key key) {
        control.GetTopLevelParent()->SetActiveWindow();
        control.SetFocus();
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return CWnd::GetFocus() == &control; }));
        QTest::keyClick(mor::afx::WindowWidget(&control), key);
    }
    // Adds an entry through the entry window, as the operator types it.
    void AddThroughWindow(int type, const std::string& description, const std::string& address,
                          const std::string& password) {
        OnList([](frmListEditSelect& list) { list.cmdAdd_Click(); });
        OnEntry([=](frmAddEdit& entry) {
            entry.SelectType(type);
            entry.SetTexts(description, address, password);
            Press(entry, "cmdOK");
        });
    }
    Picked Show() {
        Picked picked;
        picked.result = book->ShowSelectEditBox(picked.type, picked.description, picked.address,
                                                picked.password);
        return picked;
    }
    void Seed(std::initializer_list<clsEthernet> entries) {
        for (const clsEthernet& e : entries) {
            ASSERT_TRUE(book->Store().AddData(e.ComType, e.Descript, e.DataStr, e.Password));
        }
        book->Store().ActiveIndex = 0;
    }

    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    mor::win::ScopedClock scopedClock{clock};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler scoped{scheduler};
    mor::afx::ScriptedPrompts prompts;
    std::deque<Step> steps;
    mor::vb::VbForm host{"operator"};
    mor::vb::VbTimer ticker{host, 100};
    int idleTicks = 0;
    std::unique_ptr<clsDataEntry> book;
};

TEST_F(AddressBookWindowsTest, TheListWindowOpensInViewModeAndEditListShowsTheEditingParts) {
    Seed({{0, "Depot", "10.0.0.25", "123"}, {1, "Yard", "5551234", ""}});
    OnList([](frmListEditSelect& list) {
        EXPECT_EQ(list.GetWindowText(), "Address Book");
        EXPECT_FALSE(list.EditModeShown());
        for (const char* name : {"cmdAdd", "cmdEdit", "cmdRemove", "cmdCopy", "mnuFile"}) {
            EXPECT_FALSE(list.Control(name)->IsWindowVisible()) << name;
        }
        EXPECT_FALSE(list.Control("cmdPlay")->IsWindowVisible());
        EXPECT_EQ(list.Lines(),
                  (std::vector<std::string>{"Depot                     10.0.0.25       ",
                                            "Yard                      5551234         "}));
        EXPECT_EQ(list.List1().GetCurSel(), 0);
        CRect viewList;
        list.List1().GetWindowRect(&viewList);

        Press(list, "chkEdit");
        EXPECT_EQ(list.GetWindowText(), "Edit Address Book");
        for (const char* name : {"cmdAdd", "cmdEdit", "cmdRemove", "cmdCopy", "mnuFile"}) {
            EXPECT_TRUE(list.Control(name)->IsWindowVisible()) << name;
        }
        CRect editList;
        list.List1().GetWindowRect(&editList);
        EXPECT_EQ(editList.Width(), viewList.Width() - 60) << "900 twips narrower";
        const std::filesystem::path shot =
            std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "address-book-edit.png";
        mor::afx::test::Pump();
        EXPECT_TRUE(list.SaveScreenshot(shot.string()));

        Press(list, "chkEdit");
        EXPECT_EQ(list.GetWindowText(), "Address Book");
        EXPECT_FALSE(list.Control("cmdAdd")->IsWindowVisible());
        list.List1().GetWindowRect(&editList);
        EXPECT_EQ(editList.Width(), viewList.Width());
        Press(list, "cmdCancel");
    });
    EXPECT_EQ(Show().result, 1);
}

TEST_F(AddressBookWindowsTest, ConnectCancelAndExitGiveTheirResults) {
    struct Case {
        const char* name;
        int entries;
        std::function<void(frmListEditSelect&)> act;
        int16_t result;
        Picked expected;
        int16_t storedIndex;
    };
    const Picked untouched{1, "T", "D", "A", "P"};
    const std::vector<Case> cases{
        {"Connect with an empty list", 0, [](frmListEditSelect& list) { Press(list, "cmdDone"); },
         1, untouched, 0},
        {"Connect with entries and no line selected",
         2,
         [](frmListEditSelect& list) {
             list.List1().SetCurSel(-1);
             Press(list, "cmdDone");
         },
         1,
         {1, "", "", "", ""},
         -1},
        {"Connect with the second line",
         2,
         [](frmListEditSelect& list) {
             list.List1().SetCurSel(1);
             Press(list, "cmdDone");
         },
         0,
         {0, "1", "Yard", "5551234", "4567"},
         1},
        {"Cancel", 2, [](frmListEditSelect& list) { Press(list, "cmdCancel"); }, 1, untouched, 0},
        {"the close box", 2, [](frmListEditSelect& list) { list.SendMessage(WM_CLOSE); }, 1,
         untouched, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        book = std::make_unique<clsDataEntry>();
        book->Store().ResetListData();
        if (c.entries > 0) {
            Seed({{0, "Depot", "10.0.0.25", "123"}, {1, "Yard", "5551234", "4567"}});
        }
        OnList(c.act);
        const Picked picked = Show();
        EXPECT_EQ(picked.result, c.result);
        EXPECT_EQ(picked.type, c.expected.type);
        EXPECT_EQ(picked.description, c.expected.description);
        EXPECT_EQ(picked.address, c.expected.address);
        EXPECT_EQ(picked.password, c.expected.password);
        EXPECT_EQ(book->Store().ActiveIndex, c.storedIndex);
        EXPECT_FALSE(book->ListWindow());
    }
}

TEST_F(AddressBookWindowsTest, CancelKeepsEditsUntilAConnectSavesThemAndExitRepeatsThatConnect) {
    Seed({{0, "Depot", "10.0.0.25", "123"}});
    OnList([](frmListEditSelect& list) {
        list.SetEditList(true);
        list.cmdAdd_Click();
    });
    OnEntry([](frmAddEdit& entry) {
        EXPECT_EQ(entry.GetWindowText(), "Add New Address");
        EXPECT_EQ(entry.AddressCaption(), "IP Address:");
        entry.SelectType(1);
        EXPECT_EQ(entry.AddressCaption(), "Phone number:");
        entry.SetTexts("  Night line ", " 5559876 ", "987");
        Press(entry, "cmdOK");
    });
    OnList([](frmListEditSelect& list) {
        EXPECT_EQ(list.List1().GetCurSel(), 1) << "the new line is selected";
        Press(list, "cmdCancel");
    });
    EXPECT_EQ(Show().result, 1);
    clsRegistryDataEntry stored;
    stored.LoadSetting(kAddressBookAppName);
    EXPECT_EQ(stored.ComTotal(), 0) << "Cancel saves nothing";

    OnList([](frmListEditSelect& list) {
        ASSERT_EQ(list.Lines().size(), 2u) << "the edit is still in the list";
        list.List1().SetCurSel(1);
        Press(list, "cmdDone");
    });
    Picked picked = Show();
    EXPECT_EQ(picked.result, 0);
    EXPECT_EQ(picked.type, "1");
    EXPECT_EQ(picked.description, "Night line");
    EXPECT_EQ(picked.address, "5559876");
    EXPECT_EQ(picked.password, "987");
    stored.LoadSetting(kAddressBookAppName);
    ASSERT_EQ(stored.ComTotal(), 2) << "Connect saved the book";
    EXPECT_EQ(stored.ActiveIndex, 1);
    EXPECT_EQ(stored.EthernetData(1)->Password, "987");

    // File, Exit: the values of the last Connect stand, and so does its entry.
    OnList([](frmListEditSelect& list) {
        list.SetEditList(true);
        list.List1().SetCurSel(0);
        list.mnuExit_Click();
    });
    picked = Show();
    EXPECT_EQ(picked.result, 0);
    EXPECT_EQ(picked.description, "Night line");
}

TEST_F(AddressBookWindowsTest, TheEntryWindowTakesOnlyPasswordsOfThreeOrFourDigitsOneToNine) {
    struct Case {
        const char* password;
        bool accepted;
    };
    const std::vector<Case> cases{{"123", true},  {"9999", true},  {"", true},
                                  {"12", false},  {"1230", false}, {"12a", false},
                                  {"1.2", false}, {"12345", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(frmAddEdit::PasswordAccepted(c.password), c.accepted);
    }

    // Through the window: a refused password keeps it open with its texts.
    OnList([](frmListEditSelect& list) { list.cmdAdd_Click(); });
    OnEntry([this](frmAddEdit& entry) {
        entry.SetTexts("Depot", "10.0.0.25", "120");
        Press(entry, "cmdOK");
        EXPECT_TRUE(entry.Loaded());
        EXPECT_EQ(entry.Text("Text1"), "Depot");
        ASSERT_FALSE(prompts.Messages().empty());
        EXPECT_EQ(prompts.Messages().back().text, kPasswordMessage);
        EXPECT_EQ(prompts.Messages().back().caption, "Message");
        entry.SetTexts("Depot", "10.0.0.25", "129");
        Press(entry, "cmdOK");
        EXPECT_FALSE(entry.Loaded());
    });
    OnList([](frmListEditSelect& list) { Press(list, "cmdDone"); });
    const Picked picked = Show();
    EXPECT_EQ(picked.result, 0);
    EXPECT_EQ(picked.password, "129");
}

TEST_F(AddressBookWindowsTest, ADoubleQuoteIsRefusedAtEntryAndTheWindowStaysOpen) {
    for (const auto& [description, address] : std::vector<std::pair<std::string, std::string>>{
             {"The \"big\" depot", "10.0.0.25"}, {"Depot", "10.0.0.\"25"}}) {
        SCOPED_TRACE(description + " " + address);
        book = std::make_unique<clsDataEntry>();
        const size_t before = prompts.Messages().size();
        OnList([](frmListEditSelect& list) { list.cmdAdd_Click(); });
        OnEntry([&, description = description, address = address](frmAddEdit& entry) {
            entry.SetTexts(description, address, "");
            Press(entry, "cmdOK");
            EXPECT_TRUE(entry.Loaded());
            ASSERT_EQ(prompts.Messages().size(), before + 1);
            EXPECT_NE(prompts.Messages().back().text.find("double quote"), std::string::npos)
                << prompts.Messages().back().text;
            Press(entry, "cmdCancel");
        });
        OnList([](frmListEditSelect& list) {
            EXPECT_TRUE(list.Lines().empty());
            Press(list, "cmdCancel");
        });
        Show();
        EXPECT_EQ(book->NumberOfEntries(), 0);
    }
}

TEST_F(AddressBookWindowsTest, ListLinesKeepTheirColumns) {
    const std::string line =
        frmListEditSelect::ListLine(std::string(25, 'd'), std::string(16, 'a'));
    EXPECT_EQ(line.size(), 42u);
    EXPECT_EQ(line, std::string(25, 'd') + " " + std::string(16, 'a'));
    // Longer texts (from the registry or a list file) keep the address column in place.
    EXPECT_EQ(frmListEditSelect::ListLine(std::string(30, 'd'), std::string(20, 'a')),
              std::string(25, 'd') + " " + std::string(16, 'a'));
    EXPECT_EQ(frmListEditSelect::ListLine("", ""), std::string(42, ' '));
}

TEST_F(AddressBookWindowsTest, EditRemoveAndCopyChangeTheBookAndTheListTogether) {
    Seed({{0, "Depot", "10.0.0.25", "123"},
          {1, "Yard", "5551234", "4567"},
          {0, "Gate", "10.0.0.26", ""}});
    OnList([](frmListEditSelect& list) {
        list.SetEditList(true);
        list.List1().SetCurSel(-1);
        list.cmdEdit_Click(); // nothing selected
        list.List1().SetCurSel(1);
        list.cmdEdit_Click();
    });
    OnEntry([](frmAddEdit& entry) {
        EXPECT_EQ(entry.GetWindowText(), "Edit Address");
        EXPECT_EQ(entry.SelectedType(), 1);
        EXPECT_EQ(entry.Text("Text1"), "Yard");
        EXPECT_EQ(entry.Text("Text2"), "5551234");
        EXPECT_EQ(entry.Text("Text3"), "4567");
        entry.SetTexts("Back yard", "5551235", "4567");
        Press(entry, "cmdOK");
    });
    OnList([this](frmListEditSelect& list) {
        EXPECT_EQ(list.Lines()[1], frmListEditSelect::ListLine("Back yard", "5551235"));
        EXPECT_EQ(book->Store().EthernetData(1)->DataStr, "5551235");
        EXPECT_EQ(list.Lists().List3[1], "5551235");

        // Copy of the telephone entry.
        list.cmdCopy_Click();
        ASSERT_EQ(book->NumberOfEntries(), 4);
        const clsEthernet& copy = *book->Store().EthernetData(3);
        EXPECT_EQ(copy.ComType, 1);
        EXPECT_EQ(copy.Descript, "Back yard");
        EXPECT_EQ(copy.DataStr, "5551235");
        EXPECT_EQ(copy.Password, "4567");
        EXPECT_EQ(list.List1().GetCurSel(), 3);
        EXPECT_EQ(list.Lines()[3], list.Lines()[1]);

        // Removing the last line selects the one before it.
        list.cmdRemove_Click();
        EXPECT_EQ(list.List1().GetCurSel(), 2);
        EXPECT_EQ(book->NumberOfEntries(), 3);
        // Removing a middle line selects the line now at its index.
        list.List1().SetCurSel(0);
        list.cmdRemove_Click();
        EXPECT_EQ(list.List1().GetCurSel(), 0);
        EXPECT_EQ(book->Store().EthernetData(0)->Descript, "Back yard");
        EXPECT_EQ(list.Lists().List2, (std::vector<std::string>{"Back yard", "Gate"}));
        list.cmdRemove_Click();
        list.cmdRemove_Click();
        EXPECT_EQ(list.List1().GetCount(), 0);
        EXPECT_EQ(list.List1().GetCurSel(), -1) << "removing the only line selects nothing";
        list.cmdRemove_Click(); // nothing selected: nothing happens
        list.cmdEdit_Click();
        list.cmdCopy_Click();
        Press(list, "cmdCancel");
    });
    Show();
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Please select one data line...",
                                                         "Please add an item to the list first...",
                                                         "Please add an address to the list "
                                                         "first..."}));
}

TEST_F(AddressBookWindowsTest, AddAndCopyStopAtFiveHundredLines) {
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(book->Store().AddData(0, "Unit " + std::to_string(i), "10.0.1.1", ""));
    }
    book->Store().ActiveIndex = 0;
    OnList([](frmListEditSelect& list) {
        list.SetEditList(true);
        list.cmdAdd_Click();
        EXPECT_EQ(list.EntryWindow(), nullptr);
        list.cmdCopy_Click();
        EXPECT_EQ(list.List1().GetCount(), 500);
        Press(list, "cmdCancel");
    });
    Show();
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Only 500 entries are allowed...",
                                                         "Only 500 entries are allowed..."}));
}

TEST_F(AddressBookWindowsTest, TheFileMenuSavesAndOpensListFiles) {
    Seed({{0, "Depot", "10.0.0.25", "123"}, {1, "Yard", "5551234", "4567"}});
    book->StartFolder = "c:\\data";
    const std::filesystem::path file = DataFolder() / "units.lst";
    prompts.AnswerFileDialog("c:\\data\\units.lst");
    prompts.AnswerFileDialog("c:\\data\\units.lst");
    OnList([this, file](frmListEditSelect& list) {
        list.SetEditList(true);
        list.mnuSave_Click();
        ASSERT_TRUE(std::filesystem::exists(file));
        list.List1().SetCurSel(0);
        list.cmdRemove_Click();
        list.cmdRemove_Click();
        EXPECT_EQ(book->NumberOfEntries(), 0);
        list.mnuOpen_Click();
        EXPECT_EQ(list.Lines(),
                  (std::vector<std::string>{frmListEditSelect::ListLine("Depot", "10.0.0.25"),
                                            frmListEditSelect::ListLine("Yard", "5551234")}));
        EXPECT_EQ(list.Lists().List4, (std::vector<std::string>{"123", "4567"}));
        // The list read starts at its first line.
        EXPECT_EQ(list.List1().GetCurSel(), 0);
        Press(list, "cmdCancel");
    });
    Show();
    EXPECT_EQ(book->NumberOfEntries(), 2);
}

TEST_F(AddressBookWindowsTest, TheBroadcastListShowsAnnouncedUnitsFirstAndGivesTheChoice) {
    EXPECT_EQ(frmRQAddr::GetUnitType(48), "VORNE Triplex");
    EXPECT_EQ(frmRQAddr::GetUnitType(112), "RQ_TRIPLEX");
    EXPECT_EQ(frmRQAddr::GetUnitType(17), "");

    book->AddRQAddr({"10.0.0.25"}, {"Van 7"});
    book->AddAddr({"10.0.0.40", "10.0.0.41"}, {std::string("SN-40\0\0", 7), "SN-41"},
                  {"North", "South"}, {64, 17});
    OnBroadcast([](frmRQAddr& window) {
        EXPECT_EQ(window.GetWindowText(), "Sarovane Broadcast List");
        mor::vb::VbListView& list = *window.ListView1();
        EXPECT_EQ(list.ColumnText(0), "Vehicle ID ");
        EXPECT_EQ(list.ColumnWidthTwips(2), 0);
        EXPECT_EQ(list.ColumnWidthTwips(3), 0);
        EXPECT_EQ(list.RowTexts(),
                  (std::vector<std::string>{"Vehicle ID \tIP Address\tVehicle Name \tUnitType",
                                            "Van 7\t10.0.0.25\t\tSarovane",
                                            "SN-40\t10.0.0.40\tNorth\tSarovane",
                                            "SN-41\t10.0.0.41\tSouth\t"}));
        EXPECT_EQ(list.SelectedItem(), 0);
        list.ClickItem(2);
        Press(window, "cmdOK");
    });
    Picked picked;
    picked.result =
        book->ShowAddrBook(picked.type, picked.description, picked.address, picked.password);
    EXPECT_EQ(picked.result, 0);
    EXPECT_EQ(picked.type, "0");
    EXPECT_EQ(picked.description, "SN-41");
    EXPECT_EQ(picked.address, "10.0.0.41");
    EXPECT_EQ(picked.password, "");
    EXPECT_EQ(book->BroadcastWindow(), nullptr);

    for (const char* how : {"Cancel", "close box"}) {
        SCOPED_TRACE(how);
        book->AddRQAddr({"10.0.0.25"}, {"Van 7"});
        OnBroadcast([how](frmRQAddr& window) {
            if (std::string(how) == "Cancel") {
                Press(window, "cmdCancel");
            } else {
                window.SendMessage(WM_CLOSE);
            }
        });
        Picked none;
        none.result = book->ShowAddrBook(none.type, none.description, none.address, none.password);
        EXPECT_EQ(none.result, 1);
        EXPECT_EQ(none.type + none.description + none.address + none.password, "");
    }
}

TEST_F(AddressBookWindowsTest, EnterConnectsOrAcceptsAndEscCancelsInEachWindow) {
    Seed({{0, "Depot", "10.0.0.25", "123"}, {1, "Yard", "5551234", "4567"}});
    // Enter in the list connects to the selected line.
    OnList([](frmListEditSelect& list) {
        list.List1().SetCurSel(1);
        Key(list.List1(), Qt::Key_Return);
    });
    Picked picked = Show();
    EXPECT_EQ(picked.result, 0);
    EXPECT_EQ(picked.description, "Yard");
    EXPECT_FALSE(book->ListWindow());

    // Enter in the description or the address accepts the entry; Esc in the entry window
    // drops it; Esc in the list cancels.
    for (const char* text : {"Text1", "Text2"}) {
        OnList([](frmListEditSelect& list) {
            list.SetEditList(true);
            list.cmdAdd_Click();
        });
        OnEntry([text](frmAddEdit& entry) {
            entry.SetTexts(std::string("Gate ") + text, "10.0.0.9", "");
            Key(*entry.Control(text), Qt::Key_Return);
        });
    }
    OnList([](frmListEditSelect& list) { list.cmdAdd_Click(); });
    OnEntry([](frmAddEdit& entry) {
        entry.SetTexts("Dropped", "10.0.0.10", "");
        Key(*entry.Control("Text1"), Qt::Key_Escape);
    });
    OnList([](frmListEditSelect& list) {
        EXPECT_EQ(list.Lines().size(), 4u);
        EXPECT_TRUE(list.Lines()[2].starts_with("Gate Text1"));
        EXPECT_TRUE(list.Lines()[3].starts_with("Gate Text2"));
        Key(list.List1(), Qt::Key_Escape);
    });
    EXPECT_EQ(Show().result, 1);

    // Enter in the broadcast list connects to the selected unit; Esc cancels.
    book->AddRQAddr({"10.0.0.25", "10.0.0.26"}, {"Van 7", "Van 8"});
    OnBroadcast([](frmRQAddr& window) {
        window.ListView1()->ClickItem(1);
        Key(*window.ListView1(), Qt::Key_Return);
    });
    picked.result =
        book->ShowAddrBook(picked.type, picked.description, picked.address, picked.password);
    EXPECT_EQ(picked.result, 0);
    EXPECT_EQ(picked.description, "Van 8");
    EXPECT_EQ(picked.address, "10.0.0.26");
    book->AddRQAddr({"10.0.0.25"}, {"Van 7"});
    OnBroadcast([](frmRQAddr& window) { Key(*window.ListView1(), Qt::Key_Escape); });
    picked.result =
        book->ShowAddrBook(picked.type, picked.description, picked.address, picked.password);
    EXPECT_EQ(picked.result, 1);
    EXPECT_EQ(picked.address, "");
}

// Custom 131 on a link of a fake control.
class ConnectionDialogTest : public AddressBookWindowsTest {
protected:
    void SetUp() override {
        AddressBookWindowsTest::SetUp();
        ResetLibraryStateForTests();
        link = std::make_unique<UnitLink>(context);
        link->CreateAddressBook();
        book.reset();
    }
    void TearDown() override {
        link.reset();
        AddressBookWindowsTest::TearDown();
    }
    clsDataEntry* Current() override { return link ? link->AddressBook() : nullptr; }
    int32_t Run131(int32_t slow) {
        // The steps reach the link's own book.
        for (const CommandRow& row : link->Commands()) {
            if (row.entry == CommandEntry::Custom && row.command == 131) {
                CommandCall call;
                call.command = 131;
                call.param1 = slow;
                mor::Result<int32_t> result = row.act(context, call);
                return result ? result.value() : -1;
            }
        }
        return -2;
    }
    test::LinkTestContext context;
    std::unique_ptr<UnitLink> link;
};

TEST_F(ConnectionDialogTest, TheChosenEntryBecomesTheLinkEntryAndATelephoneOneAsksForSlow) {
    clsDataEntry& linkBook = *link->AddressBook();
    ASSERT_TRUE(linkBook.Store().AddData(1, "Yard", "5551234", "4567"));
    ASSERT_TRUE(linkBook.Store().AddData(0, "Depot", "10.0.0.25", "123"));
    linkBook.Store().ActiveIndex = 0;
    steps.push_back({[&] { return linkBook.ListWindow() && linkBook.ListWindow()->Loaded(); },
                     [&] { Press(*linkBook.ListWindow(), "cmdDone"); }});
    prompts.AnswerMessageBox(6); // Yes: the slow setting
    EXPECT_EQ(Run131(1), 0);
    EXPECT_EQ(link->UseDialUp, "1");
    EXPECT_EQ(link->LinkDescription, "Yard");
    EXPECT_EQ(link->LinkAddress, "5551234");
    EXPECT_EQ(link->LinkPasswordDigest(), UnitLink::PasswordDigest("4567"));
    EXPECT_TRUE(CurrentLink().slowLink);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text,
              "Your Network Speed is currently set to FAST in the menus.\r\nWe recommend that you "
              "use the SLOW setting when making a POTS connection.\r\n\r\nWould you like to make "
              "this connection at the recommended SLOW setting?");

    // A network entry asks nothing; Cancel leaves the link entry as it was.
    steps.push_back({[&] { return linkBook.ListWindow() && linkBook.ListWindow()->Loaded(); },
                     [&] {
                         linkBook.ListWindow()->List1().SetCurSel(1);
                         Press(*linkBook.ListWindow(), "cmdDone");
                     }});
    EXPECT_EQ(Run131(1), 0);
    EXPECT_EQ(link->UseDialUp, "0");
    EXPECT_EQ(link->LinkAddress, "10.0.0.25");
    EXPECT_FALSE(CurrentLink().slowLink);
    steps.push_back({[&] { return linkBook.ListWindow() && linkBook.ListWindow()->Loaded(); },
                     [&] { Press(*linkBook.ListWindow(), "cmdCancel"); }});
    EXPECT_EQ(Run131(0), 1);
    EXPECT_EQ(link->LinkAddress, "10.0.0.25");
    EXPECT_EQ(prompts.Messages().size(), 1u);
}

TEST_F(ConnectionDialogTest, WithTheBroadcastListOnAndNoUnitHeardTheBookIsShownAfterAMessage) {
    const discoverytest::ScopedDiscoveryPorts ports;
    context.settings.Registry.AddrBook = 1;
    mor::vb::VbWinsock::SetListenAddress("127.0.0.1");
    link->CreateBroadcastListeners();
    clsDataEntry& linkBook = *link->AddressBook();
    steps.push_back({[&] { return linkBook.ListWindow() && linkBook.ListWindow()->Loaded(); },
                     [&] { Press(*linkBook.ListWindow(), "cmdCancel"); }});
    EXPECT_EQ(Run131(1), 1);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"No Entries in Broadcast Address list"}));
    mor::vb::VbWinsock::SetListenAddress("");
}

} // namespace
