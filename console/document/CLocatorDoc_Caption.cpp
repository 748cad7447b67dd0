// The caption of the current site, as the status bar and the video window show it.

#include "console/document/CLocatorDoc.h"

#include "console/site/CAuxSite.h"
#include "console/site/CBaseCameraSite.h"
#include "platform/base/Format.h"

std::string CLocatorDoc::GetCurrentSiteCaption() const {
    if (m_pCurrentAuxSite) {
        std::string caption =
            mor::Format("Site %u ", m_pCurrentAuxSite->m_Word2) + m_pCurrentAuxSite->m_String1;
        if (m_pLiveCamera) {
            caption += mor::Format("/  Cam. %u ", m_pLiveCamera->m_Word2);
        }
        return caption;
    }
    if (m_pLiveCamera) {
        return mor::Format("Camera %u ", m_pLiveCamera->m_Word2) + m_pLiveCamera->m_String1;
    }
    return "No Current Site";
}
