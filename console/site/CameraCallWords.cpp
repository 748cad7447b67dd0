/*
 * Gives a view of the first two words inside a fixed camera or dome; writing through it changes
 * the site. Null or another class gives an empty span.
 */
#include "console/site/CameraCallWords.h"

#include "console/site/CFixedCmraSite.h"
#include "console/site/CPTZCmraSite.h"

std::span<uint16_t> CameraCallWords(CObject* site) {
    if (auto* fixed = dynamic_cast<CFixedCmraSite*>(site)) {
        return std::span<uint16_t>(fixed->m_Words).first<2>();
    }
    if (auto* dome = dynamic_cast<CPTZCmraSite*>(site)) {
        return std::span<uint16_t>(dome->m_Words).first<2>();
    }
    return {};
}

std::span<const uint16_t> CameraCallWords(const CObject* site) {
    return CameraCallWords(const_cast<CObject*>(site));
}
