#include "readerctl/control/Vidmora.h"

#include "readerctl/control/VidmoraEventTable.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/display/Snapshots.h"

// The dispatch interface _Vidmora and the event interface __Vidmora: names, ids, types and order
// are those every container binds to. Members served by the library's later parts answer with
// their empty result until those parts land.

namespace mor::readerctl {

using com::DispResult;
using com::DispStatus;
using com::Method;
using com::ObjectProperty;
using com::Property;
using com::Variant;
using com::VT_BOOL;
using com::VT_BSTR;
using com::VT_BYTES;
using com::VT_EMPTY;
using com::VT_I2;
using com::VT_I4;
using com::VT_R4;
using com::VT_VARIANT;

namespace {

// A member that does its work and answers nothing.
com::MethodHandler Does(std::function<void()> work) {
    return [work = std::move(work)](std::span<Variant>) -> DispResult<Variant> {
        work();
        return Variant();
    };
}

// Hours, Minutes, Seconds, Day, Month, Year: the time arguments of the search and go-to members.
std::vector<com::ParamInfo> TimeParams() {
    std::vector<com::ParamInfo> params;
    for (const char* name : {"Hours", "Minutes", "Seconds", "Day", "Month", "Year"}) {
        params.push_back({name, VT_I2});
    }
    return params;
}

// "Subscript out of range" and "Invalid property value", as the kit numbers them.
constexpr int32_t kErrSubscriptOutOfRange = 9;
constexpr int32_t kErrInvalidPropertyValue = 380;

} // namespace

std::vector<com::MemberInfo> Vidmora::BuildMembers() {
    return {
        Stored(0x68030014, "BackColor", VT_I4, &Vidmora::BackColor),
        Stored(0x68030013, "ForeColor", VT_I4, &Vidmora::ForeColor),
        Stored(0x68030012, "Enabled", VT_BOOL, &Vidmora::Enabled),
        ObjectProperty(
            0x68030011, "Font", [this] { return Variant::Object(Font); },
            [this](const Variant& value) -> DispStatus {
                std::shared_ptr<com::IFontDisp> font = com::FontOf(value);
                if (!font) {
                    return com::MakeDispError(com::kErrTypeMismatch);
                }
                Font = font;
                PropertyChanged("Font");
                return {};
            }),
        Stored(0x68030010, "BackStyle", VT_I2, &Vidmora::BackStyle),
        Stored(0x6803000F, "BorderStyle", VT_I2, &Vidmora::BorderStyle),
        Stored(0x6803000E, "Filename", VT_BSTR, &Vidmora::Filename),
        Method(0x60030078, "EraseBorder", VT_EMPTY, {},
               [this](std::span<Variant>) -> DispResult<Variant> {
                   m_display->EraseBorder();
                   return Variant();
               }),
        Method(0x60030079, "OpenFile", VT_I2, {{"Filename", VT_BSTR}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   return Variant::Integer(OpenFile(a[0].bstrVal()));
               }),
        Method(0x60030086, "Pause", VT_I2, {},
               [this](std::span<Variant>) -> DispResult<Variant> {
                   return Variant::Integer(m_playback->Pause());
               }),
        Property(
            0x6803000D, "PlayCamera", VT_I2,
            [this] { return PlayCamera.ChangeType(VT_I2).value(); },
            [this](const Variant& value) -> DispStatus {
                DispResult<int32_t> camera = value.ToLong();
                if (!camera.ok()) {
                    return camera.error();
                }
                if (!m_playback->SetPlayCamera(camera.value())) {
                    return com::MakeDispError(com::kErrOverflow);
                }
                return {};
            }),
        Method(0x600300A4, "Custom", VT_I4,
               {{"Command", VT_I2}, {"param1", VT_I4}, {"param2", VT_I4}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   return Variant::Long(Custom(a[0].iVal(), a[1].lVal(), a[2].lVal()));
               }),
        Property(
            0x6803000A, "FileSaveFolder", VT_BSTR,
            [this] { return Variant::String(m_settings.Strings.SaveFolder); },
            [this](const Variant&) { return RefuseSet(); }),
        Property(
            0x68030009, "BusyConnecting", VT_BOOL,
            [this] { return Variant::Boolean(Connecting || (Link() && Link()->BusyConnecting())); },
            [this](const Variant&) { return RefuseSet(); }),
        Method(0x600300AA, "CustomWithString", VT_I4,
               {{"Command", VT_I2}, {"param1", VT_I4}, {"param2", VT_I4}, {"str", VT_BSTR}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   std::string text = a[3].bstrVal();
                   const int32_t result =
                       CustomWithString(a[0].iVal(), a[1].lVal(), a[2].lVal(), text);
                   a[3] = Variant::String(text);
                   return Variant::Long(result);
               }),
        Method(0x600300AC, "Connect", VT_I2, {{"Host", VT_BSTR}, {"RemotePort", VT_I4}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   readerctl::UnitLink* link = Link();
                   if (!link) {
                       return Variant::Integer(0);
                   }
                   std::string host = a[0].bstrVal();
                   const int16_t result = link->Connect(host, a[1].lVal());
                   a[0] = Variant::String(host); // the address used goes back to the caller
                   return Variant::Integer(result);
               }),
        Property(
            0x68030008, "Multi_Screen_Mode", VT_I2,
            [this] { return Multi_Screen_Mode.ChangeType(VT_I2).value(); },
            [this](const Variant& value) -> DispStatus {
                int16_t layout = value.iVal();
                if (m_settings.Bandwidth.ShowRq9Menus) {
                    // The mobile-unit layouts: the paged views of 16, else 40.
                    layout = layout >= 10 && layout <= 17 ? 10 : 40;
                }
                AssignProperty("Multi_Screen_Mode", Multi_Screen_Mode, Variant::Integer(layout));
                m_picture1.Cls();
                m_display->ShowLayout(layout);
                m_unitLink->Requests().Set(RequestFlag::CameraMask106);
                return {};
            }),
        Property(
            0x68030007, "Full_Screen_Mode", VT_I2,
            [] { return Variant::Integer(CurrentDisplay().fullScreenSizeCode); },
            [this](const Variant& value) -> DispStatus {
                DispResult<uint8_t> code = value.ToByte();
                if (!code.ok()) {
                    return code.error();
                }
                Full_Screen_Mode = Variant::Byte(code.value());
                m_display->SetFullScreenSizeCode(
                    static_cast<uint8_t>(Source().isPal ? code.value() : code.value() + 10));
                m_picture1.Cls();
                m_display->ShowLayout(0);
                PropertyChanged("Full_Screen_Mode");
                return {};
            }),
        Stored(0x68030006, "Search_Camera_Mask_16", VT_I4, &Vidmora::Search_Camera_Mask_16),
        Stored(0x68030005, "Search_Camera_Mask_32", VT_I4, &Vidmora::Search_Camera_Mask_32),
        Stored(0x68030004, "Search_Using_Time_And_Date_Range", VT_I2,
               &Vidmora::Search_Using_Time_And_Date_Range),
        Method(0x600300AF, "Search_Get_Result", VT_BSTR, {{"Number", VT_I2}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   int16_t number = a[0].iVal();
                   std::string line = m_containerSearch->GetResult(number);
                   a[0] = Variant::Integer(number);
                   return Variant::String(std::move(line));
               }),
        Property(
            0x68030003, "Search_Text", VT_BSTR,
            [this] { return Search_Text.ChangeType(VT_BSTR).value(); },
            [this](const Variant& value) -> DispStatus {
                DispResult<std::string> text = value.ToString();
                if (!text.ok()) {
                    return text.error();
                }
                // A unit takes 50 characters; a longer text is refused and the old one stays.
                if (text.value().size() > kSearchTextChars) {
                    return com::MakeDispError(kErrInvalidPropertyValue);
                }
                AssignProperty("Search_Text", Search_Text, Variant::String(text.value()));
                return {};
            }),
        Stored(0x68030002, "Search_Results_Are_Available", VT_I2,
               &Vidmora::Search_Results_Are_Available),
        Method(0x600300B0, "SendDataBlk", VT_EMPTY, {{"cmdtype", VT_I2}, {"bvar", VT_VARIANT}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   readerctl::UnitLink* link = Link();
                   if (a[0].iVal() == 1 && a[1].Deref().ValueType() == VT_BYTES) {
                       // An activity grid for the editor, whether or not a unit is linked.
                       m_diskBrowse->SendDataBlk1(a[1].Deref().bytes());
                   } else if (link && a[1].Deref().ValueType() == VT_BYTES) {
                       const std::vector<uint8_t>& bytes = a[1].Deref().bytes();
                       link->SendDataBlk(a[0].iVal(),
                                         std::vector<int32_t>(bytes.begin(), bytes.end()));
                   }
                   return Variant();
               }),
        Method(0x600300B3, "SaveFile", VT_EMPTY, {{"Filename", VT_BSTR}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   SaveFile(*this, a[0].bstrVal());
                   return Variant();
               }),
        Method(0x600300B4, "Play", VT_EMPTY, {}, Does([this] { Custom(107, 0, 0); })),
        Method(0x600300B5, "Reverse_Play", VT_EMPTY, {}, Does([this] { Custom(108, 0, 0); })),
        Method(0x600300B6, "Fast_Forward", VT_EMPTY, {}, Does([this] { Custom(107, 2, 0); })),
        Method(0x600300B7, "Rewind", VT_EMPTY, {}, Does([this] { Custom(108, 2, 0); })),
        Method(0x600300B8, "Disconnect", VT_EMPTY, {}, Does([this] { m_playback->Disconnect(); })),
        Method(0x600300B9, "Field_Advance", VT_EMPTY, {},
               Does([this] { m_playback->Field_Advance(); })),
        Method(0x600300BA, "Field_Reverse", VT_EMPTY, {},
               Does([this] { m_playback->Field_Reverse(); })),
        Method(0x600300BB, "Stop_Play", VT_EMPTY, {}, Does([this] { m_playback->Stop_Play(); })),
        Method(0x600300BC, "Set_Play_Position", VT_EMPTY, {{"Value_Between_0_and_65535", VT_I4}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   int32_t value = a[0].lVal();
                   Set_Play_Position(value);
                   a[0] = Variant::Long(value);
                   return Variant();
               }),
        Method(0x600300BD, "Start_Alarm_Search", VT_EMPTY, {},
               Does([this] { m_containerSearch->Start(ContainerSearchKind::Alarm); })),
        Method(0x600300BE, "Start_Event_Search", VT_EMPTY, {},
               Does([this] { m_containerSearch->Start(ContainerSearchKind::Event); })),
        Method(0x600300BF, "Start_Text_Search", VT_EMPTY, {},
               Does([this] { m_containerSearch->Start(ContainerSearchKind::Text); })),
        Method(0x600300C0, "Search_Begin_Time", VT_EMPTY, TimeParams(),
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   if (!m_containerSearch->SetBeginTime(a[0].iVal(), a[1].iVal(), a[2].iVal(),
                                                        a[3].iVal(), a[4].iVal(), a[5].iVal())) {
                       return com::MakeDispError(com::kErrOverflow);
                   }
                   return Variant();
               }),
        Method(0x600300C1, "Search_End_Time", VT_EMPTY, TimeParams(),
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   if (!m_containerSearch->SetEndTime(a[0].iVal(), a[1].iVal(), a[2].iVal(),
                                                      a[3].iVal(), a[4].iVal(), a[5].iVal())) {
                       return com::MakeDispError(com::kErrOverflow);
                   }
                   return Variant();
               }),
        Method(0x600300C2, "Search_Go_To_Result_Number", VT_EMPTY, {{"Number", VT_I4}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   int32_t number = a[0].lVal();
                   if (!m_containerSearch->GoToResultNumber(number)) {
                       return com::MakeDispError(kErrSubscriptOutOfRange);
                   }
                   a[0] = Variant::Long(number);
                   return Variant();
               }),
        Method(0x600300C3, "Search_For_More_Results", VT_EMPTY, {},
               Does([this] { m_containerSearch->ForMoreResults(); })),
        Method(0x600300C4, "Enter_Live_Look_In_Mode", VT_EMPTY, {},
               Does([this] { Enter_Live_Look_In_Mode(); })),
        Method(0x600300C5, "Enter_Playback_Mode", VT_EMPTY, {},
               Does([this] { Enter_Playback_Mode(); })),
        Method(0x600300C6, "Print_Image", VT_EMPTY, {},
               Does([this] { Player().Mobile().Print_Image(); })),
        Method(0x600300C7, "Set_Image_Quality", VT_EMPTY, {{"Quality", VT_I4}, {"BW", VT_I4}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   int32_t quality = a[0].lVal();
                   Set_Image_Quality(quality, a[1].lVal());
                   a[0] = Variant::Long(quality);
                   return Variant();
               }),
        Method(0x600300C8, "Send_Key_Code", VT_EMPTY, {{"key", VT_I2}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   if (DispStatus sent = Send_Key_Code(a[0].iVal()); !sent.ok()) {
                       return sent.error();
                   }
                   return Variant();
               }),
        Method(0x600300C9, "Send_ATM_Text", VT_EMPTY,
               {{"Camera", VT_I2}, {"EventCode", VT_I2}, {"Text", VT_BSTR}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   if (DispStatus sent = Send_ATM_Text(a[0].iVal(), a[1].iVal(), a[2].bstrVal());
                       !sent.ok()) {
                       return sent.error();
                   }
                   return Variant();
               }),
        Method(0x600300CB, "Set_Password", VT_EMPTY, {{"Password", VT_BSTR}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   if (readerctl::UnitLink* link = Link()) {
                       link->Set_Password(a[0].bstrVal());
                   }
                   return Variant();
               }),
        Method(0x600300CC, "CustomWithVariant", VT_I4,
               {{"Command", VT_I2}, {"param1", VT_I4}, {"param2", VT_I4}, {"Data", VT_VARIANT}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   return Variant::Long(
                       CustomWithVariant(a[0].iVal(), a[1].lVal(), a[2].lVal(), a[3].Deref()));
               }),
        Method(0x600300DA, "Send_PTZ_Command", VT_EMPTY,
               {{"ButtonState", VT_I2}, {"CommandType", VT_I2}, {"Number", VT_I2}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   m_steering->Send_PTZ_Command(a[0].iVal(), a[1].iVal(), a[2].iVal());
                   return Variant();
               }),
        Method(0x600300DB, "CustomWithManyStrings", VT_VARIANT,
               {{"MessageType", VT_I4},
                {"P1", VT_I4},
                {"P2", VT_I4},
                {"P3", VT_I4},
                {"str1", VT_BSTR},
                {"str2", VT_BSTR},
                {"str3", VT_BSTR},
                {"Str4", VT_BSTR}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   CustomWithManyStrings(a[0].lVal(), a[1].lVal(), a[2].lVal(), a[3].lVal(),
                                         a[4].bstrVal(), a[5].bstrVal(), a[6].bstrVal(),
                                         a[7].bstrVal());
                   return Variant();
               }),
        Stored(0x68030001, "WaveletInfoEnable", VT_BOOL, &Vidmora::WaveletInfoEnable),
        Stored(0x68030000, "WaveletDisplayEnable", VT_BOOL, &Vidmora::WaveletDisplayEnable),
        Method(0x600300E0, "Get_Camera_Title", VT_BSTR, {{"CameraNumber", VT_I2}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   int16_t camera = a[0].iVal();
                   if (camera < 0 || camera > 31) {
                       return Variant::String("");
                   }
                   return Variant::String(m_cameraTitles[size_t(camera)]);
               }),
        Method(0x600300E1, "Go_To_Time_Date", VT_EMPTY, TimeParams(),
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   Go_To_Time_Date(a[0].iVal(), a[1].iVal(), a[2].iVal(), a[3].iVal(), a[4].iVal(),
                                   a[5].iVal());
                   return Variant();
               }),
        Method(0x600300E4, "EnableAudio", VT_EMPTY, {{"Value", VT_BOOL}},
               [](std::span<Variant> a) -> DispResult<Variant> {
                   LibraryAudio::EnableAudio(a[0].ChangeType(VT_I2).value().iVal());
                   return Variant();
               }),
        Method(0x600300E9, "ShowVidmoraStudio", VT_EMPTY, {}, Does([this] { Custom(135, 0, 0); })),
        Method(0x600300ED, "Open_Record_File", VT_I4,
               {{"Filename", VT_BSTR}, {"OverwriteIfExists", VT_BOOL}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   // Overwrite only when the container passed True.
                   const DispResult<Variant> flag = a[1].ChangeType(VT_I2);
                   const bool overwrite = flag.ok() && flag.value().iVal() == -1;
                   return Variant::Long(m_recordFile->Open_Record_File(a[0].bstrVal(), overwrite));
               }),
        Method(0x600300EE, "Start_Recording", VT_I4, {{"NumberOfImages", VT_I4}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   return Variant::Long(m_recordFile->Start_Recording(a[0].lVal()));
               }),
        Method(0x600300EF, "Stop_Recording", VT_I4, {},
               [this](std::span<Variant>) -> DispResult<Variant> {
                   return Variant::Long(m_recordFile->Stop_Recording());
               }),
        Method(0x600300F0, "Close_Record_File", VT_I4, {},
               [this](std::span<Variant>) -> DispResult<Variant> {
                   return Variant::Long(m_recordFile->Close_Record_File());
               }),
        Method(0x600300F1, "Open_Record_File_60D", VT_I4,
               {{"Filename", VT_BSTR}, {"OverwriteIfExists", VT_BOOL}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   return Variant::Long(Open_Record_File_60D(a[0].bstrVal(), a[1].boolVal()));
               }),
        Method(0x600300F3, "Start_Recording_60D", VT_I4,
               {{"NumberOfBlocks", VT_I4}, {"UseTimeRange", VT_BOOL}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   return Variant::Long(Start_Recording_60D(a[0].lVal(), a[1].boolVal()));
               }),
        Method(0x600300F4, "Stop_Recording_60D_And_Close_File", VT_I4, {},
               [this](std::span<Variant>) -> DispResult<Variant> {
                   return Variant::Long(Stop_Recording_60D_And_Close_File());
               }),
        Method(0x600300F8, "Connect_Live", VT_VARIANT, {{"IPAddr", VT_BSTR}, {"port", VT_I4}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   readerctl::UnitLink* link = Link();
                   if (!link) {
                       return Variant::Integer(0);
                   }
                   std::string host = a[0].bstrVal();
                   const int16_t result = link->Connect_Live(host, a[1].lVal());
                   a[0] = Variant::String(host);
                   return Variant::Integer(result);
               }),
        Method(0x600301E1, "Connect_Generic", VT_I2,
               {{"IPAddress", VT_BSTR}, {"PortNumber", VT_I4}, {"SocketType", VT_I2}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   readerctl::UnitLink* link = Link();
                   if (!link) {
                       return Variant::Integer(0);
                   }
                   std::string host = a[0].bstrVal();
                   int16_t socketType = a[2].iVal();
                   const int16_t result = link->Connect_Generic(host, a[1].lVal(), socketType);
                   a[0] = Variant::String(host);
                   a[2] = Variant::Integer(socketType); // 0 for a type outside 0-2
                   return Variant::Integer(result);
               }),
        Method(0x600300F9, "Get_Status_Info", VT_EMPTY, {}, Does([this] { Get_Status_Info(); })),
        Method(0x600300FA, "Set_Custom_Camera_Mask", VT_EMPTY,
               {{"EnableMask", VT_BOOL}, {"Mask_16", VT_I4}, {"Mask_32", VT_I4}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   Set_Custom_Camera_Mask(a[0].boolVal(), a[1].lVal(), a[2].lVal());
                   return Variant();
               }),
        Method(0x600300FB, "Get_Menu_Block", VT_EMPTY, {{"BlockNumber", VT_I2}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   Get_Menu_Block(a[0].iVal());
                   return Variant();
               }),
        Method(0x600300FC, "Set_Menu_Block", VT_EMPTY, {{"Data", VT_VARIANT}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   Set_Menu_Block(a[0].Deref());
                   return Variant();
               }),
        Method(0x600300FD, "SetVideoStandard", VT_EMPTY, {{"vs", VT_I2}},
               [this](std::span<Variant> a) -> DispResult<Variant> {
                   SetVideoStandard(a[0].iVal());
                   return Variant();
               }),
        Property(0x680300FF, "m_def_FileSaveFolder", VT_BSTR, [] { return Variant::String(""); }),
        Property(0x680300FE, "m_def_Filename", VT_BSTR, [] { return Variant::String(" "); }),
    };
}

} // namespace mor::readerctl
