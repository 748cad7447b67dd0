#pragma once
// The template of a multiple-document program: each open makes a new document window.

#include "platform/afx/DocTemplate.h"

#include <memory>

class CMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;

    template <class TDocument, class TFrame, class TView>
    static std::unique_ptr<CMultiDocTemplate> Make(UINT nIDResource) {
        return std::make_unique<CMultiDocTemplate>(
            nIDResource, [] { return static_cast<CDocument*>(new TDocument); },
            [] { return static_cast<CFrameWnd*>(new TFrame); },
            [] { return static_cast<CView*>(new TView); });
    }

    CDocument* OpenDocumentFile(const char* path, BOOL bMakeVisible = TRUE) override;
};
