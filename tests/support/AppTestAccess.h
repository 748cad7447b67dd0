#pragma once
// States of the console's application that no command sets directly: the tests and
// benchmarks put them in place before the behaviour they look at.

#include "console/app/CMor3App.h"
#include "platform/win/Sound.h"

#include <memory>

struct AppTestAccess {
    static int& LoginFlag(CMor3App& app) { return app.m_bLoggedIn; }
    static std::time_t& LastActivity(CMor3App& app) { return app.m_tLastActivity; }
    static std::time_t& LoginTime(CMor3App& app) { return app.m_tLogin; }
    static int& PresetPanelShown(CMor3App& app) { return app.m_bPresetPanelShown; }
    static int& Monitors(CMor3App& app) { return app.m_nMonitors; }
    static int& Cameras(CMor3App& app) { return app.m_nCameras; }
    static int& Alarms(CMor3App& app) { return app.m_nAlarms; }
    static int& AutoLogoutMinutes(CMor3App& app) { return app.m_nAutoLogoutMinutes; }
    static int& IdCheckMinutes(CMor3App& app) { return app.m_nIdCheckMinutes; }
    static std::string& GraphicsFolder(CMor3App& app) { return app.m_strGraphicsFolder; }
    static std::vector<uint32_t>& CameraCalls(CMor3App& app) { return app.CameraCallTable; }
    static void UseSoundPlayer(CMor3App& app, std::unique_ptr<mor::win::SoundPlayer> player) {
        app.m_pSoundPlayer = std::move(player);
    }
};
