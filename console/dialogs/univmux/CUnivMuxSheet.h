#pragma once
// The universal multiplexer wizard: its number on the first page, the texts of its own menu
// on the second. It works on the object in the opener's holder, creating one when the holder
// is empty; the opener keeps the object on Finish and deletes it otherwise. Nothing reaches the
// data files from here.

#include "console/dialogs/univmux/CUnivMuxDataPage.h"
#include "console/dialogs/univmux/CUnivMuxMenuPage.h"
#include "platform/afx/PropertySheet.h"

#include <memory>
#include <string>

class CLocatorDoc;
class CUnivMux;

class CUnivMuxSheet : public CPropertySheet {
public:
    static constexpr UINT IDS_CAPTION = 150; // "Setup Universal Mux"
    // The multiplexer's functions: ids 350 to 383, named by the strings of the same numbers.
    static constexpr UINT kFirstFunction = 350;
    static constexpr UINT kLastFunction = 383;
    // How much narrower than the framework's wizard the sheet is.
    static constexpr int kWidthReduction = 180;

    CUnivMuxSheet(CLocatorDoc& doc, std::unique_ptr<CUnivMux>& holder, UINT nIDCaption,
                  CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CUnivMuxSheet() override;

    BOOL OnInitDialog() override;

    CLocatorDoc& Document() const { return m_doc; }
    // The object being edited; null until the sheet has one.
    CUnivMux* Mux() const { return m_holder.get(); }
    // Whether the sheet made the object itself (a new multiplexer).
    bool CreatedMux() const { return m_bCreated; }
    bool BothPagesTouched() const;

    // The function names and the caption as string resources (done once).
    static void RegisterStrings();
    static std::string FunctionName(UINT id);

    CUnivMuxDataPage m_DataPage;
    CUnivMuxMenuPage m_MenuPage;

private:
    CLocatorDoc& m_doc;
    std::unique_ptr<CUnivMux>& m_holder;
    bool m_bCreated = false;
};

// The wizard as placing (no `edited`) and editing run it. Editing works on a working copy, so
// the multiplexer is changed whole or not at all. Finish: the new multiplexer, or the edited
// copy for the caller to take over. Anything else: null, and the document's modified mark as
// it was before (the sheet marks it while the operator types).
std::unique_ptr<CUnivMux> RunUnivMuxSheet(CLocatorDoc& doc, const CUnivMux* edited,
                                          CWnd* parent = nullptr);
