/*
 * Narrows the page range asked for in the print dialog to the document's own bounds.
 */
#include "platform/afx/PrintInfo.h"

CPrintInfo::CPrintInfo() : m_pPD(std::make_unique<CPrintDialog>(FALSE)) {}

CPrintInfo::~CPrintInfo() = default;

UINT CPrintInfo::GetFromPage() const {
    UINT from = m_pPD ? m_pPD->GetFromPage() : 0;
    return from != 0 ? std::max(from, m_nMinPage) : m_nMinPage;
}

UINT CPrintInfo::GetToPage() const {
    UINT to = m_pPD ? m_pPD->GetToPage() : 0;
    // Asking up to page 40 with a maximum of 12 gives 12; 0 means no range was asked for.
    return to != 0 ? std::min(to, m_nMaxPage) : m_nMaxPage;
}
