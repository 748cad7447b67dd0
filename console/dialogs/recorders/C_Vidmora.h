#pragma once
// The console's wrapper of the video reader control (coclass Vidmora): the window that hosts
// it, and one late-bound dispatch call per member the console uses. A call that fails is
// logged by the framework and reported once through the failure handler; nothing is thrown,
// so the window that holds the control stays usable.

#include "platform/afx/Wnd.h"

#include <functional>
#include <string>

class C_Vidmora : public CWnd {
public:
    static constexpr const char* kClassId = "{6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7}";
    // The events the recorder window hears, and the GenericCommand codes by which the control
    // says that its link to the recorder ended: the link failed, or the recorder closed it.
    static constexpr long kEventGenericCommand = 4;
    static constexpr long kEventDisplayMessage = 7;
    static constexpr short kLinkLost = 0;
    static constexpr short kLinkClosed = 12;

    using CWnd::Create;
    // Creates the control by its class identifier; the class name and context are not used.
    BOOL Create(const char* className, const char* windowName, DWORD style, const CRect& rect,
                CWnd* pParent, UINT nID, CCreateContext* pContext = nullptr) override;
    // Why the control cannot be made here (the class registry's answer); empty when it can.
    static std::string CreationFailure();

    short Pause();
    void SetPlayCamera(short camera);
    short Connect(std::string* host, long* remotePort);
    void SetMulti_Screen_Mode(short mode);
    void SetFull_Screen_Mode(short mode);
    void Play();
    void Reverse_Play();
    void Fast_Forward();
    void Rewind();
    void Disconnect();
    void Field_Advance();
    void Field_Reverse();
    void Stop_Play();
    void Enter_Live_Look_In_Mode();
    void Enter_Playback_Mode();
    void Print_Image();
    void SetWaveletInfoEnable(BOOL enable);
    void Go_To_Time_Date(short* hours, short* minutes, short* seconds, short* day, short* month,
                         short* year);

    // Called with the member's name when a call fails.
    std::function<void(const std::string& member)> m_onCallFailed;

private:
    void Method(long dispid, const char* member);
    void Checked(BOOL done, const char* member);
};
