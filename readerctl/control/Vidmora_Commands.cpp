#include "readerctl/control/Vidmora.h"

#include "platform/com/ClassRegistry.h"
#include "platform/win/Warning.h"
#include "readerctl/core/UserTexts.h"

// The generic entries' commands of the control itself: the data folder, the settings, the text
// provider. The other commands belong to the library's playback, link and browsing parts; until
// they land a command does nothing and answers 0, as an unknown command does.

namespace mor::readerctl {

int32_t Vidmora::Custom(int16_t command, int32_t param1, int32_t param2) {
    switch (command) {
    case 111:
        Settings.Load(); // refused, and reported, without a data folder
        if (!Settings.DataFolder.empty()) {
            Library().EngineBaseInterval = Settings.Bandwidth.EngineBaseInterval;
        }
        return 0;
    case 112:
        Settings.Save();
        return 0;
    default:
        return 0;
    }
}

int32_t Vidmora::CustomWithString(int16_t command, int32_t param1, int32_t param2,
                                  const std::string& str) {
    switch (command) {
    case 0:
        Settings.DataFolder = str;
        return 0;
    case 191:
        SetTextProvider(str);
        LoadMenuCaptions();
        return 0;
    default:
        return 0;
    }
}

void Vidmora::SetTextProvider(const std::string& progId) {
    SetTextProviderFn(nullptr);
    com::DispResult<std::shared_ptr<com::IDispatch>> made = com::CreateObject(progId);
    if (!made.ok() || !made.value()) {
        win::ReportWarning("Vidmora: no text provider \"" + progId +
                           "\": " + (made.ok() ? std::string("none") : made.error().description));
        return;
    }
    std::shared_ptr<com::IDispatch> provider = made.value();
    SetTextProviderFn([provider](int32_t number) -> std::optional<std::string> {
        com::DispResult<com::DISPID> id = provider->GetIDOfName("getresourcestring");
        if (!id.ok()) {
            return std::nullopt;
        }
        com::Variant n = com::Variant::Long(number);
        com::Variant args[] = {com::Variant::Ref(n, com::VT_I4)};
        com::Variant result;
        if (!provider->Invoke(id.value(), com::DISPATCH_METHOD, args, &result).ok()) {
            return std::nullopt;
        }
        com::DispResult<std::string> text = result.ToString();
        if (!text.ok()) {
            return std::nullopt;
        }
        return text.value();
    });
}

} // namespace mor::readerctl
