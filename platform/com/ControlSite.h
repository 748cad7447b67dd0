#pragma once
// The container's side of a hosted control: the ambient properties it offers (user mode, font,
// colours, display name) and the window the control lives in.

#include "platform/com/Dispatch.h"
#include "platform/com/Font.h"

#include <cstdint>
#include <memory>
#include <string>

class CWnd;

namespace mor::com {

inline constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
inline constexpr DISPID DISPID_AMBIENT_DISPLAYNAME = -702;
inline constexpr DISPID DISPID_AMBIENT_FONT = -703;
inline constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
inline constexpr DISPID DISPID_AMBIENT_USERMODE = -709;

class IControlSite {
public:
    virtual ~IControlSite() = default;
    // The ambient property `id`; Empty when the container has none.
    virtual Variant GetAmbientProperty(DISPID id) = 0;
    // The container's window that holds the control (its site); null before there is one.
    virtual CWnd* GetSiteWindow() = 0;
    // The control sets its own size, in pixels: a container that follows it makes the site
    // that size, keeping its place, and tells the control its new rectangle. Ignored by
    // containers that keep their own sizes.
    virtual void RequestSize(int /*width*/, int /*height*/) {}
};

// Ambients as plain data, for containers that keep them so.
struct AmbientProperties {
    // True: the container runs (Basic's run mode); False: design mode.
    bool userMode = true;
    std::shared_ptr<IFontDisp> font = CreateStdFont();
    std::int32_t backColor = 0x00FFFFFF;
    std::int32_t foreColor = 0;
    std::string displayName = {};

    // The ambient of this id as a variant (Empty for others).
    Variant Get(DISPID id) const;
};

// A site that serves AmbientProperties and a given site window.
class AmbientSite : public IControlSite {
public:
    explicit AmbientSite(AmbientProperties ambients = {}, CWnd* siteWindow = nullptr)
        : m_ambients(std::move(ambients)), m_siteWindow(siteWindow) {}
    Variant GetAmbientProperty(DISPID id) override { return m_ambients.Get(id); }
    CWnd* GetSiteWindow() override { return m_siteWindow; }

    AmbientProperties& ambients() { return m_ambients; }
    void SetSiteWindow(CWnd* window) { m_siteWindow = window; }

private:
    AmbientProperties m_ambients;
    CWnd* m_siteWindow = nullptr;
};

} // namespace mor::com
