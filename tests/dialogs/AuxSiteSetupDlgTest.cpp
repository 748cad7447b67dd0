// Placing and editing an auxiliary site: the record it stores, the contact index and the
// status-contact bit it keeps, the marks of the number lists, the choices it refuses, and the
// map name a site keeps wherever it is edited from.

#include "SiteDialogsTestSupport.h"

#include "console/devices/AlarmState.h"
#include "console/dialogs/sites/CAuxSiteSetupDlg.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/Resources.h"
#include "platform/afx/qt/AfxQt.h"

#include <QColor>
#include <QImage>

#include <functional>

namespace {

using Dlg = CAuxSiteSetupDlg;
using mor::devices::AlarmState::StatusContact;

// Drives the auxiliary site dialog against a document with one map, camera 7 and alarm site 12.
// Run opens it for a new site when the number is negative and for an existing one otherwise, and
// PlaceFive uses Run to place the site that several tests then edit. Saving touches the record in
// m_AuxSites, the map's site list, the m_AlarmToAuxSite index and the status bits in
// services.alarmStates, which have to agree afterwards. The contact, camera and status alarm lists
// have a row ahead of number 0, so row n stands for number n - 1, and the record keeps the row.
class AuxSiteDlgTest : public SiteDialogTest {
protected:
    void SetUp() override {
        SiteDialogTest::SetUp();
        // A hundred alarms give a contact list of 101 rows, from the row ahead of number 0 down to
        // 99.
        services.alarms = 100;
        services.cameras = 16;
        plan = new CPlan(CPoint(0, 0), "ground.bmp", 0, 0);
        plan->m_String2 = "Ground Floor";
        plan->m_Byte = CPlan::kTypeTag;
        doc.m_Plans.SetAt("Ground Floor", plan);
        // A newly placed site joins the list set here, which the placing test checks through
        // plan->m_SiteList.
        doc.m_pCurrentList = &plan->m_SiteList;
        auto* camera = new CFixedCmraSite(CPoint(0, 0), "Fixed Camera", 5, 7);
        camera->m_String3 = "Lobby";
        doc.m_Cameras.SetAt(7, camera);
        auto* alarm = new CAlarmSite(CPoint(0, 0), "Alarm", 1, 12);
        doc.m_AlarmSites.SetAt(12, alarm);
        doc.SetCollectionsChangedHandler([this](const CLocatorDoc&) { ++published; });
    }

    // Edits pass 0 as the kind, and a site placed as 61 still keeps its status alarm through them,
    // so the kind of an existing site does not depend on this argument.
    int Run(int site, int kind, const std::function<void(CDialog&)>& script) {
        Dlg dialog(services);
        dialog.m_bNew = site < 0 ? 1 : 0;
        dialog.m_pPlacePoint = CPoint(40, 50);
        dialog.m_nKind = kind;
        dialog.m_strMapName = "Ground Floor";
        dialog.m_nSite = site;
        prompts.AnswerModal([&](CDialog& shown) { script(shown); });
        const int result = dialog.DoModal();
        // Copied out because the dialog, a local object, is gone once Run returns.
        placed = dialog.m_nSite;
        return result;
    }

    // OK pressed with the mouse (the button takes the focus), the question answered.
    void PressOk(CDialog& d, int answer = IDYES) {
        // An OK command that arrives while the description has the focus leaves the dialog open,
        // so the focus is moved to the button first. The answer is queued before the click because
        // the question comes up inside it.
        d.GetDlgItem(IDOK)->SetFocus();
        prompts.AnswerMessageBox(answer);
        Click(d, IDOK);
    }

    // Places site 5 of `kind` with contact 30, camera 7 and status alarm 40.
    void PlaceFive(int kind) {
        // The rows are one ahead of the numbers except for the site: row 31 is contact 30, row 8
        // camera 7, row 41 status alarm 40 and row 4 preset 3, while row 5 of the site list is
        // site 5.
        EXPECT_EQ(Run(-1, kind,
                      [&](CDialog& d) {
                          Choose(d, Dlg::IDC_SITE, 5);
                          Choose(d, Dlg::IDC_CONTACT, 31);
                          Choose(d, Dlg::IDC_CAMERA, 8);
                          Choose(d, Dlg::IDC_ALARM_BUTTON, 3);
                          Choose(d, Dlg::IDC_MONITOR, 2);
                          Choose(d, Dlg::IDC_PRESET, 4);
                          Choose(d, Dlg::IDC_STATUS_ALARM, 41);
                          d.SetDlgItemText(Dlg::IDC_DESCRIPTION, "Back door");
                          PressOk(d);
                      }),
                  IDOK);
    }

    // Takes the document as an argument so that the same lookup serves the live document and a
    // reloaded one.
    CAuxSite* Site(CLocatorDoc& from, uint16_t number) {
        return dynamic_cast<CAuxSite*>(from.m_AuxSites.Get(number));
    }
    // Takes the alarm's number, not its list row: status row 41 is alarm 40. The state is
    // dereferenced unchecked, so the number must be one that the table holds.
    bool StatusBit(int alarm) { return (*services.alarmStates.Get(alarm) & StatusContact) != 0; }

    CPlan* plan = nullptr;
    int placed = -1;
    int published = 0;
};

TEST_F(AuxSiteDlgTest, PlacingStoresTheSiteItsContactAndItsStatusAlarm) {
    PlaceFive(61);
    EXPECT_EQ(placed, 5);
    CAuxSite* site = Site(doc, 5);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->m_Location, CPoint(40, 50));
    EXPECT_EQ(site->m_String1, "Auxiliary");
    EXPECT_EQ(site->m_String2, "Ground Floor");
    EXPECT_EQ(site->m_String3, "Back door");
    EXPECT_EQ(site->m_Word1, 61);
    EXPECT_EQ(site->m_Word2, 5);
    EXPECT_EQ(site->m_Word3, 3);
    EXPECT_EQ(site->m_Word4, 8);
    // Normally closed and supervised (the contact's defaults), status input normally closed
    // (bit 8), reporting on change, active open (high byte 1).
    EXPECT_EQ(site->m_Words, (std::array<uint16_t, 9>{0x101, 0x101, 31, 1, 1, 2, 0, 41, 4}));
    // The index is keyed by the contact's number, 30, although the record holds row 31; mixing the
    // two up would be off by one.
    EXPECT_EQ(doc.m_AlarmToAuxSite.at(30), site);
    EXPECT_TRUE(StatusBit(40));
    // Being a contact does not set the status bit; that belongs to the status alarm alone.
    EXPECT_FALSE(StatusBit(30));
    EXPECT_NE(plan->m_SiteList.Find(site), plan->m_SiteList.end());
    EXPECT_GT(published, 0);
    const auto reloaded = Reload();
    ASSERT_NE(Site(*reloaded, 5), nullptr);
    EXPECT_EQ(Site(*reloaded, 5)->m_Words, site->m_Words);

    Run(5, 0, [&](CDialog& d) {
        EXPECT_EQ(Shown(d, Dlg::IDC_SITE), "5  *");
        EXPECT_EQ(Shown(d, Dlg::IDC_CONTACT), "30 *");
        EXPECT_EQ(Shown(d, Dlg::IDC_STATUS_ALARM), "40 *");
        EXPECT_EQ(Shown(d, Dlg::IDC_CAMERA), "7    Lobby");
        // The star differs between lists: here it stands on number 0, for which the fixture sets
        // no camera, while in the contact list it stands on numbers in use.
        EXPECT_EQ(Entries(d, Dlg::IDC_CAMERA)[1], "0    *");
        // Row 13 is number 12, taken by the alarm site, so alarm sites and aux sites share one
        // range of numbers.
        EXPECT_EQ(Entries(d, Dlg::IDC_CONTACT)[13], "12 *");
        EXPECT_EQ(Entries(d, Dlg::IDC_CONTACT).back(), "99");
        EXPECT_EQ(Entries(d, Dlg::IDC_CONTACT).size(), 101u);
        EXPECT_EQ(Entries(d, Dlg::IDC_SITE).size(), 16u);
        EXPECT_EQ(Shown(d, Dlg::IDC_PRESET), "3"); // position 4: preset 3
        EXPECT_EQ(d.IsDlgButtonChecked(Dlg::IDC_STATUS_NC), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(Dlg::IDC_STATUS_HIGH), 1u);
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(AuxSiteDlgTest, RefusesContactsAndStatusAlarmsInUse) {
    PlaceFive(61);
    struct Case {
        const char* name;
        UINT list;
        int position;
        const char* message; // null: accepted
        int shown;
    };
    // The cases run in one open dialog, so their order matters: row 51 becomes the contact in the
    // fourth case and is refused as status alarm in the fifth, before anything has been saved. A
    // refused contact goes back to the row shown before, 31, whereas a refused status alarm goes
    // back to row 0.
    const Case cases[] = {
        {"an alarm site's number as contact", Dlg::IDC_CONTACT, 13,
         "Contact Already Selected. Choose Another", 31},
        {"the status alarm as contact", Dlg::IDC_CONTACT, 41,
         "Contact Already Selected. Choose Another", 31},
        {"the own contact again", Dlg::IDC_CONTACT, 31, nullptr, 31},
        {"a free contact", Dlg::IDC_CONTACT, 51, nullptr, 51},
        {"the contact as status alarm", Dlg::IDC_STATUS_ALARM, 51,
         "Alarm Already Assigned. Select Another", 0},
        {"an alarm site as status alarm", Dlg::IDC_STATUS_ALARM, 13,
         "Alarm Already Assigned. Select Another", 0},
        {"a free status alarm", Dlg::IDC_STATUS_ALARM, 61, nullptr, 61},
    };
    Run(5, 0, [&](CDialog& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Accepted choices must raise no box, so the count is taken before each choice and
            // compared after it.
            const size_t before = prompts.Texts().size();
            Choose(d, c.list, c.position);
            const auto texts = prompts.Texts();
            if (c.message) {
                ASSERT_EQ(texts.size(), before + 1);
                EXPECT_EQ(texts.back(), c.message);
            } else {
                EXPECT_EQ(texts.size(), before);
            }
            EXPECT_EQ(d.GetDlgItem<CComboBox>(c.list)->GetCurSel(), c.shown);
        }
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(AuxSiteDlgTest, AChangedContactAndStatusAlarmMoveTheirEntries) {
    PlaceFive(61);
    Run(5, 0, [&](CDialog& d) {
        // Passing through row 0 means that the row shown just before the new choice is no longer
        // the stored one. The entries for contact 30 and alarm 40 still have to be released on OK.
        Choose(d, Dlg::IDC_CONTACT, 0);
        Choose(d, Dlg::IDC_CONTACT, 21);
        Choose(d, Dlg::IDC_STATUS_ALARM, 0);
        Choose(d, Dlg::IDC_STATUS_ALARM, 46);
        PressOk(d);
    });
    CAuxSite* site = Site(doc, 5);
    EXPECT_EQ(doc.m_AlarmToAuxSite.count(30), 0u);
    EXPECT_EQ(doc.m_AlarmToAuxSite.at(20), site);
    EXPECT_FALSE(StatusBit(40));
    EXPECT_TRUE(StatusBit(45));
    EXPECT_EQ(site->GetWord(2), 21);
    EXPECT_EQ(site->GetWord(7), 46);
}

TEST_F(AuxSiteDlgTest, ANonStatusKindStoresNoStatusAlarmNorPolarity) {
    // PlaceFive picks status row 41 here as well, so the zeros below show that the choice is
    // dropped for kind 63 and was not merely left unmade.
    PlaceFive(63);
    CAuxSite* site = Site(doc, 5);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->GetWord(7), 0);
    EXPECT_EQ(site->GetWord(1) >> 8, 0);
    EXPECT_FALSE(StatusBit(40));
    // The contact is independent of the kind and is indexed as for a status kind.
    EXPECT_EQ(doc.m_AlarmToAuxSite.at(30), site);
}

TEST_F(AuxSiteDlgTest, NumbersRefusedAndEnterInTheDescription) {
    auto* other = new CAuxSite(CPoint(0, 0), "Auxiliary", 63, 3);
    doc.m_AuxSites.SetAt(3, other);
    Run(-1, 63, [&](CDialog& d) {
        Choose(d, Dlg::IDC_SITE, 3);
        // A new site has no earlier number to go back to, so a refused one leaves the list without
        // a selection and OK disabled until a free number is chosen.
        EXPECT_EQ(d.GetDlgItem<CComboBox>(Dlg::IDC_SITE)->GetCurSel(), -1);
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        Choose(d, Dlg::IDC_SITE, 4);
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        d.GetDlgItem(Dlg::IDC_DESCRIPTION)->SetFocus();
        // Sends the command that Enter produces in a dialog. With the focus in the description it
        // must neither close the dialog nor ask to save.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_FALSE(d.IsModalEnded());
        d.EndDialog(IDCANCEL);
    });
    Run(3, 0, [&](CDialog& d) {
        Choose(d, Dlg::IDC_SITE, 9);
        // An existing site does have a number to go back to: choosing 9, which has no site,
        // returns the list to 3.
        EXPECT_EQ(d.GetDlgItem<CComboBox>(Dlg::IDC_SITE)->GetCurSel(), 3);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Site Number Already Assigned. Select Another",
                                        "No Such Auxiliary Site Exists. Try Again"}));
    EXPECT_EQ(doc.m_AuxSites.GetCount(), 1);
}

TEST_F(AuxSiteDlgTest, ASiteOfAnotherMapKeepsItsMapAndSurvivesTheCleanUp) {
    auto* first = new CPlan(CPoint(0, 0), "first.bmp", 0, 0);
    first->m_String2 = "First Floor";
    first->m_Byte = CPlan::kTypeTag;
    doc.m_Plans.SetAt("First Floor", first);
    auto* site = new CAuxSite(CPoint(5, 5), "Auxiliary", 63, 9);
    site->m_String2 = "First Floor";
    site->m_Byte = CAuxSite::kTypeTag;
    doc.m_AuxSites.SetAt(9, site);
    first->m_SiteList.AddTail(site);
    // Run passes "Ground Floor" as the map name while site 9 lies on "First Floor", so the site
    // would change its map if the edit stored the name it was given.
    Run(9, 0, [&](CDialog& d) {
        d.SetDlgItemText(Dlg::IDC_DESCRIPTION, "Stair gate");
        PressOk(d);
    });
    EXPECT_EQ(site->m_String2, "First Floor");
    EXPECT_EQ(site->m_String3, "Stair gate");
    // Runs after the edit, when the site's map name and the map that lists it must still agree.
    doc.RemoveOrphanSites();
    EXPECT_EQ(Site(doc, 9), site);
}

TEST_F(AuxSiteDlgTest, TheButtonsAreSetUpAfterTheSiteIsSaved) {
    Run(-1, 63, [&](CDialog& d) {
        Choose(d, Dlg::IDC_SITE, 6);
        prompts.AnswerMessageBox(IDOK);
        // The outer script is still running when the click opens the second dialog, so the inner
        // script has to be queued here, before the click.
        prompts.AnswerModal([](CDialog& buttons) {
            EXPECT_EQ(buttons.GetWindowText(), "Site 6 Auxiliary Button Setup");
            buttons.EndDialog(IDCANCEL);
        });
        Click(d, Dlg::IDC_BUTTONS);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Current Site Settings Will Be Saved"}));
    // The ids are in order of opening: the site dialog first, then the button dialog it opened.
    EXPECT_EQ(prompts.Dialogs(), (std::vector<UINT>{Dlg::IDD, 1286u}));
    // The site was saved before its buttons were opened, so the Cancel that ends the site dialog
    // does not undo the placing.
    ASSERT_NE(Site(*Reload(), 6), nullptr);
}

// The status kinds show their own picture (bitmap 789 + kind) where "No Picture" stands, once a
// number is chosen; the other kinds show "No Picture" there and draw nothing.
TEST_F(AuxSiteDlgTest, AStatusKindShowsItsOwnPictureOnceANumberIsChosen) {
    struct Case {
        const char* name;
        int kind;
        bool picture;
    };
    const Case cases[] = {
        {"kind 61", 61, true},
        {"kind 62", 62, true},
        {"kind 64", 64, true},
        {"kind 65", 65, true},
        {"kind 67", 67, true},
        {"kind 68", 68, true},
        {"kind 63 has none", 63, false},
        {"kind 66 has none", 66, false},
        {"a camera-only kind", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The results start at values that the checks below do not all accept, so a script that
        // never ran cannot pass: labelBefore, for one, must turn false.
        bool labelBefore = true;
        bool labelAfter = false;
        int matchingBefore = -1;
        int matchingAfter = -1;
        int pixels = 0;
        Run(-1, c.kind, [&](CDialog& d) {
            auto& dialog = static_cast<Dlg&>(d);
            const auto matching = [&] {
                // The kind's own picture, pixel by pixel where the dialog puts it (the first
                // paint of a status kind makes the pictures).
                const QImage shown = mor::afx::RenderClient(&dialog);
                // For kind 61 this looks up bitmap 789 + 61 = 850. When no bitmap is found the
                // pointer is null, the loop is skipped and both counts stay 0.
                const AfxImage* own = mor::afx::FindImage(mor::afx::ResourceKind::Bitmap,
                                                          Dlg::kStatusPictureBase + c.kind);
                const CRect place = dialog.StatusPictureRect();
                int same = 0;
                // Reset on each call because matching runs twice; a running total would be double
                // the picture's size and could not equal one pass.
                pixels = 0;
                for (int y = 0; own && y < own->image.height(); ++y) {
                    for (int x = 0; x < own->image.width(); ++x) {
                        ++pixels;
                        // A QColor made from a pixel value ignores its alpha, so red, green and
                        // blue decide the match.
                        same += QColor(own->image.pixel(x, y)) ==
                                        QColor(shown.pixel(place.left + x, place.top + y))
                                    ? 1
                                    : 0;
                    }
                }
                return same;
            };
            labelBefore = d.GetDlgItem(Dlg::IDC_NO_PICTURE)->IsWindowVisible();
            matchingBefore = matching();
            Choose(d, Dlg::IDC_SITE, 5);
            labelAfter = d.GetDlgItem(Dlg::IDC_NO_PICTURE)->IsWindowVisible();
            matchingAfter = matching();
            d.EndDialog(IDCANCEL);
        });
        EXPECT_FALSE(labelBefore) << "nothing stands there before a number is chosen";
        EXPECT_EQ(labelAfter, !c.picture);
        if (c.picture) {
            // Without this a missing or empty picture would pass the last check as 0 equal to 0.
            ASSERT_GT(pixels, 0);
            // Some pixels may have the background's colour and match by chance, so the picture
            // counts as absent when fewer than all match, not when none do.
            EXPECT_LT(matchingBefore, pixels);
            EXPECT_EQ(matchingAfter, pixels);
        }
    }
}

} // namespace
