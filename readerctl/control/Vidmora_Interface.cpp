/*
 * Builds the table through which containers reach the control's members, and holds the getters and
 * setters that do more than expose a stored value. BuildMembers wraps pointers to Vidmora's member
 * functions in handlers bound to this object, so an access from outside goes through its row to a
 * Call_, Get_ or Put_ function. Setters answer with a DispStatus: an empty one means success, an
 * error means the value was refused. Those that convert their value do so before they change
 * anything, so a failed conversion leaves the old state in place.
 */
#include "readerctl/control/Vidmora.h"

#include "readerctl/control/VidmoraEventTable.h"
#include "readerctl/core/UserTexts.h"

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
using com::VT_EMPTY;
using com::VT_I2;
using com::VT_I4;
using com::VT_VARIANT;

namespace {

// Hours, Minutes, Seconds, Day, Month, Year: the time arguments of the search and go-to members.
std::vector<com::ParamInfo> TimeParams() {
    // One list serves Search_Begin_Time, Search_End_Time and Go_To_Time_Date, so a change here
    // alters the signature of all three.
    std::vector<com::ParamInfo> params;
    for (const char* name : {"Hours", "Minutes", "Seconds", "Day", "Month", "Year"}) {
        // The order is the calling order: time first, then day before month before year, the same
        // as in the time arguments of event 22.
        params.push_back({name, VT_I2});
    }
    return params;
}

// The number and the three further numbers come before the four texts. The parameter names are
// visible to containers as well, so their spelling, including the capital in Str4, belongs to the
// interface.
std::vector<com::ParamInfo> ManyStringsParams() {
    return {{"MessageType", VT_I4}, {"P1", VT_I4},     {"P2", VT_I4},     {"P3", VT_I4},
            {"str1", VT_BSTR},      {"str2", VT_BSTR}, {"str3", VT_BSTR}, {"Str4", VT_BSTR}};
}

} // namespace

// The table of the dispatch interface: each row binds the member function that serves it.
std::vector<com::MemberInfo> Vidmora::BuildMembers() {
    using Call = DispResult<Variant> (Vidmora::*)(std::span<Variant>);
    // Turns a member function pointer into a handler. The inner lambda copies the pointer because
    // the parameter is gone once the outer lambda returns. It also holds a plain pointer to this
    // control, so the table must not be used after the control is destroyed.
    auto call = [this](Call member) -> com::MethodHandler {
        return [this, member](std::span<Variant> a) { return (this->*member)(a); };
    };
    // The same binding for getters. They return a plain Variant and thus have no way to report an
    // error, so a getter must be able to produce a value.
    auto get = [this](Variant (Vidmora::*member)()) -> std::function<Variant()> {
        return [this, member] { return (this->*member)(); };
    };
    using Put = DispStatus (Vidmora::*)(const Variant&);
    // The same binding for setters, whose DispStatus carries a refusal back to the container.
    auto put = [this](Put member) -> std::function<DispStatus(const Variant&)> {
        return [this, member](const Variant& value) { return (this->*member)(value); };
    };
    // Ids are written out and not derived from the position: property 0x6803000D is followed by
    // 0x6803000A, and Connect_Generic (0x600301E1) stands before 0x600300F9. A new row therefore
    // needs an id of its own and must not renumber others. Stored rows name a data member and need
    // no functions here, while Property rows name a getter and usually a setter. FileSaveFolder
    // and BusyConnecting have a setter that refuses; the two m_def_ rows at the end have none and
    // return fixed texts.
    return {
        Stored(0x68030014, "BackColor", VT_I4, &Vidmora::BackColor),
        Stored(0x68030013, "ForeColor", VT_I4, &Vidmora::ForeColor),
        Stored(0x68030012, "Enabled", VT_BOOL, &Vidmora::Enabled),
        ObjectProperty(0x68030011, "Font", get(&Vidmora::Get_Font), put(&Vidmora::Put_Font)),
        Stored(0x68030010, "BackStyle", VT_I2, &Vidmora::BackStyle),
        Stored(0x6803000F, "BorderStyle", VT_I2, &Vidmora::BorderStyle),
        Stored(0x6803000E, "Filename", VT_BSTR, &Vidmora::Filename),
        Method(0x60030078, "EraseBorder", VT_EMPTY, {}, call(&Vidmora::Call_EraseBorder)),
        Method(0x60030079, "OpenFile", VT_I2, {{"Filename", VT_BSTR}},
               call(&Vidmora::Call_OpenFile)),
        Method(0x60030086, "Pause", VT_I2, {}, call(&Vidmora::Call_Pause)),
        Property(0x6803000D, "PlayCamera", VT_I2, get(&Vidmora::Get_PlayCamera),
                 put(&Vidmora::Put_PlayCamera)),
        Method(0x600300A4, "Custom", VT_I4,
               {{"Command", VT_I2}, {"param1", VT_I4}, {"param2", VT_I4}},
               call(&Vidmora::Call_Custom)),
        Property(0x6803000A, "FileSaveFolder", VT_BSTR, get(&Vidmora::Get_FileSaveFolder),
                 put(&Vidmora::Put_ReadOnly)),
        Property(0x68030009, "BusyConnecting", VT_BOOL, get(&Vidmora::Get_BusyConnecting),
                 put(&Vidmora::Put_ReadOnly)),
        Method(0x600300AA, "CustomWithString", VT_I4,
               {{"Command", VT_I2}, {"param1", VT_I4}, {"param2", VT_I4}, {"str", VT_BSTR}},
               call(&Vidmora::Call_CustomWithString)),
        Method(0x600300AC, "Connect", VT_I2, {{"Host", VT_BSTR}, {"RemotePort", VT_I4}},
               call(&Vidmora::Call_Connect)),
        Property(0x68030008, "Multi_Screen_Mode", VT_I2, get(&Vidmora::Get_Multi_Screen_Mode),
                 put(&Vidmora::Put_Multi_Screen_Mode)),
        Property(0x68030007, "Full_Screen_Mode", VT_I2, get(&Vidmora::Get_Full_Screen_Mode),
                 put(&Vidmora::Put_Full_Screen_Mode)),
        Stored(0x68030006, "Search_Camera_Mask_16", VT_I4, &Vidmora::Search_Camera_Mask_16),
        Stored(0x68030005, "Search_Camera_Mask_32", VT_I4, &Vidmora::Search_Camera_Mask_32),
        Stored(0x68030004, "Search_Using_Time_And_Date_Range", VT_I2,
               &Vidmora::Search_Using_Time_And_Date_Range),
        Method(0x600300AF, "Search_Get_Result", VT_BSTR, {{"Number", VT_I2}},
               call(&Vidmora::Call_Search_Get_Result)),
        Property(0x68030003, "Search_Text", VT_BSTR, get(&Vidmora::Get_Search_Text),
                 put(&Vidmora::Put_Search_Text)),
        Stored(0x68030002, "Search_Results_Are_Available", VT_I2,
               &Vidmora::Search_Results_Are_Available),
        Method(0x600300B0, "SendDataBlk", VT_EMPTY, {{"cmdtype", VT_I2}, {"bvar", VT_VARIANT}},
               call(&Vidmora::Call_SendDataBlk)),
        Method(0x600300B3, "SaveFile", VT_EMPTY, {{"Filename", VT_BSTR}},
               call(&Vidmora::Call_SaveFile)),
        Method(0x600300B4, "Play", VT_EMPTY, {}, call(&Vidmora::Call_Play)),
        Method(0x600300B5, "Reverse_Play", VT_EMPTY, {}, call(&Vidmora::Call_Reverse_Play)),
        Method(0x600300B6, "Fast_Forward", VT_EMPTY, {}, call(&Vidmora::Call_Fast_Forward)),
        Method(0x600300B7, "Rewind", VT_EMPTY, {}, call(&Vidmora::Call_Rewind)),
        Method(0x600300B8, "Disconnect", VT_EMPTY, {}, call(&Vidmora::Call_Disconnect)),
        Method(0x600300B9, "Field_Advance", VT_EMPTY, {}, call(&Vidmora::Call_Field_Advance)),
        Method(0x600300BA, "Field_Reverse", VT_EMPTY, {}, call(&Vidmora::Call_Field_Reverse)),
        Method(0x600300BB, "Stop_Play", VT_EMPTY, {}, call(&Vidmora::Call_Stop_Play)),
        Method(0x600300BC, "Set_Play_Position", VT_EMPTY, {{"Value_Between_0_and_65535", VT_I4}},
               call(&Vidmora::Call_Set_Play_Position)),
        Method(0x600300BD, "Start_Alarm_Search", VT_EMPTY, {},
               call(&Vidmora::Call_Start_Alarm_Search)),
        Method(0x600300BE, "Start_Event_Search", VT_EMPTY, {},
               call(&Vidmora::Call_Start_Event_Search)),
        Method(0x600300BF, "Start_Text_Search", VT_EMPTY, {},
               call(&Vidmora::Call_Start_Text_Search)),
        Method(0x600300C0, "Search_Begin_Time", VT_EMPTY, TimeParams(),
               call(&Vidmora::Call_Search_Begin_Time)),
        Method(0x600300C1, "Search_End_Time", VT_EMPTY, TimeParams(),
               call(&Vidmora::Call_Search_End_Time)),
        Method(0x600300C2, "Search_Go_To_Result_Number", VT_EMPTY, {{"Number", VT_I4}},
               call(&Vidmora::Call_Search_Go_To_Result_Number)),
        Method(0x600300C3, "Search_For_More_Results", VT_EMPTY, {},
               call(&Vidmora::Call_Search_For_More_Results)),
        Method(0x600300C4, "Enter_Live_Look_In_Mode", VT_EMPTY, {},
               call(&Vidmora::Call_Enter_Live_Look_In_Mode)),
        Method(0x600300C5, "Enter_Playback_Mode", VT_EMPTY, {},
               call(&Vidmora::Call_Enter_Playback_Mode)),
        Method(0x600300C6, "Print_Image", VT_EMPTY, {}, call(&Vidmora::Call_Print_Image)),
        Method(0x600300C7, "Set_Image_Quality", VT_EMPTY, {{"Quality", VT_I4}, {"BW", VT_I4}},
               call(&Vidmora::Call_Set_Image_Quality)),
        Method(0x600300C8, "Send_Key_Code", VT_EMPTY, {{"key", VT_I2}},
               call(&Vidmora::Call_Send_Key_Code)),
        Method(0x600300C9, "Send_ATM_Text", VT_EMPTY,
               {{"Camera", VT_I2}, {"EventCode", VT_I2}, {"Text", VT_BSTR}},
               call(&Vidmora::Call_Send_ATM_Text)),
        Method(0x600300CB, "Set_Password", VT_EMPTY, {{"Password", VT_BSTR}},
               call(&Vidmora::Call_Set_Password)),
        Method(0x600300CC, "CustomWithVariant", VT_I4,
               {{"Command", VT_I2}, {"param1", VT_I4}, {"param2", VT_I4}, {"Data", VT_VARIANT}},
               call(&Vidmora::Call_CustomWithVariant)),
        Method(0x600300DA, "Send_PTZ_Command", VT_EMPTY,
               {{"ButtonState", VT_I2}, {"CommandType", VT_I2}, {"Number", VT_I2}},
               call(&Vidmora::Call_Send_PTZ_Command)),
        Method(0x600300DB, "CustomWithManyStrings", VT_VARIANT, ManyStringsParams(),
               call(&Vidmora::Call_CustomWithManyStrings)),
        Stored(0x68030001, "WaveletInfoEnable", VT_BOOL, &Vidmora::WaveletInfoEnable),
        Stored(0x68030000, "WaveletDisplayEnable", VT_BOOL, &Vidmora::WaveletDisplayEnable),
        Method(0x600300E0, "Get_Camera_Title", VT_BSTR, {{"CameraNumber", VT_I2}},
               call(&Vidmora::Call_Get_Camera_Title)),
        Method(0x600300E1, "Go_To_Time_Date", VT_EMPTY, TimeParams(),
               call(&Vidmora::Call_Go_To_Time_Date)),
        Method(0x600300E4, "EnableAudio", VT_EMPTY, {{"Value", VT_BOOL}},
               call(&Vidmora::Call_EnableAudio)),
        Method(0x600300E9, "ShowVidmoraStudio", VT_EMPTY, {},
               call(&Vidmora::Call_ShowVidmoraStudio)),
        Method(0x600300ED, "Open_Record_File", VT_I4,
               {{"Filename", VT_BSTR}, {"OverwriteIfExists", VT_BOOL}},
               call(&Vidmora::Call_Open_Record_File)),
        Method(0x600300EE, "Start_Recording", VT_I4, {{"NumberOfImages", VT_I4}},
               call(&Vidmora::Call_Start_Recording)),
        Method(0x600300EF, "Stop_Recording", VT_I4, {}, call(&Vidmora::Call_Stop_Recording)),
        Method(0x600300F0, "Close_Record_File", VT_I4, {}, call(&Vidmora::Call_Close_Record_File)),
        Method(0x600300F1, "Open_Record_File_60D", VT_I4,
               {{"Filename", VT_BSTR}, {"OverwriteIfExists", VT_BOOL}},
               call(&Vidmora::Call_Open_Record_File_60D)),
        Method(0x600300F3, "Start_Recording_60D", VT_I4,
               {{"NumberOfBlocks", VT_I4}, {"UseTimeRange", VT_BOOL}},
               call(&Vidmora::Call_Start_Recording_60D)),
        Method(0x600300F4, "Stop_Recording_60D_And_Close_File", VT_I4, {},
               call(&Vidmora::Call_Stop_Recording_60D_And_Close_File)),
        Method(0x600300F8, "Connect_Live", VT_VARIANT, {{"IPAddr", VT_BSTR}, {"port", VT_I4}},
               call(&Vidmora::Call_Connect_Live)),
        Method(0x600301E1, "Connect_Generic", VT_I2,
               {{"IPAddress", VT_BSTR}, {"PortNumber", VT_I4}, {"SocketType", VT_I2}},
               call(&Vidmora::Call_Connect_Generic)),
        Method(0x600300F9, "Get_Status_Info", VT_EMPTY, {}, call(&Vidmora::Call_Get_Status_Info)),
        Method(0x600300FA, "Set_Custom_Camera_Mask", VT_EMPTY,
               {{"EnableMask", VT_BOOL}, {"Mask_16", VT_I4}, {"Mask_32", VT_I4}},
               call(&Vidmora::Call_Set_Custom_Camera_Mask)),
        Method(0x600300FB, "Get_Menu_Block", VT_EMPTY, {{"BlockNumber", VT_I2}},
               call(&Vidmora::Call_Get_Menu_Block)),
        Method(0x600300FC, "Set_Menu_Block", VT_EMPTY, {{"Data", VT_VARIANT}},
               call(&Vidmora::Call_Set_Menu_Block)),
        Method(0x600300FD, "SetVideoStandard", VT_EMPTY, {{"vs", VT_I2}},
               call(&Vidmora::Call_SetVideoStandard)),
        Property(0x680300FF, "m_def_FileSaveFolder", VT_BSTR, [] { return Variant::String(""); }),
        Property(0x680300FE, "m_def_Filename", VT_BSTR, [] { return Variant::String(" "); }),
    };
}

// ---- Properties --------------------------------------------------------------------------------

Variant Vidmora::Get_Font() {
    // Answers with the font as an object, which is why its row is an ObjectProperty and not a
    // Stored value.
    return Variant::Object(Font);
}

DispStatus Vidmora::Put_Font(const Variant& value) {
    // FontOf gives a null pointer when the value holds no font. That case ends in a type mismatch,
    // so Font is not replaced by null.
    std::shared_ptr<com::IFontDisp> font = com::FontOf(value);
    if (!font) {
        return com::MakeDispError(com::kErrTypeMismatch);
    }
    Font = font;
    // Comes after the assignment, so that whatever reacts to the change finds the new font.
    PropertyChanged("Font");
    return {};
}

Variant Vidmora::Get_PlayCamera() {
    // The result is taken without a test, so PlayCamera must hold something that converts to a
    // 16-bit number.
    return PlayCamera.ChangeType(VT_I2).value();
}

DispStatus Vidmora::Put_PlayCamera(const Variant& value) {
    // Converted to 32 bits although the property is VT_I2. A number such as 40000 thus reaches
    // SetPlayCamera unshortened, and that call decides whether to accept it.
    DispResult<int32_t> camera = value.ToLong();
    if (!camera.ok()) {
        return camera.error();
    }
    // This setter stores nothing itself; a camera that SetPlayCamera turns down is reported to the
    // container as an overflow.
    if (!m_playback->SetPlayCamera(camera.value())) {
        return com::MakeDispError(com::kErrOverflow);
    }
    return {};
}

Variant Vidmora::Get_FileSaveFolder() {
    // Read from the settings at every call, so a folder changed there shows at the next read.
    return Variant::String(m_settings.Strings.SaveFolder);
}

Variant Vidmora::Get_BusyConnecting() {
    // Busy if either the control's own Connecting flag or the unit link says so. Link() can be
    // null, so it is tested before it is asked.
    return Variant::Boolean(Connecting || (Link() && Link()->BusyConnecting()));
}

// Shared by FileSaveFolder and BusyConnecting. The value is ignored, since the refusal does not
// depend on it.
DispStatus Vidmora::Put_ReadOnly(const Variant&) {
    return RefuseSet();
}

Variant Vidmora::Get_Multi_Screen_Mode() {
    // As with PlayCamera, the stored value must convert to VT_I2, because the result is taken
    // untested.
    return Multi_Screen_Mode.ChangeType(VT_I2).value();
}

DispStatus Vidmora::Put_Multi_Screen_Mode(const Variant& value) {
    // iVal() has no error to test, unlike the conversions in the other setters; the value is taken
    // as the VT_I2 that the row declares.
    int16_t layout = value.iVal();
    // With these menus only two layouts remain: 10 to 17 all become 10, and any other number
    // becomes 40. A container that sets 13 gets layout 10, and one that sets 4 gets 40.
    if (m_settings.Bandwidth.ShowRq9Menus) {
        // The mobile-unit layouts: the paged views of 16, else 40.
        layout = layout >= 10 && layout <= 17 ? 10 : 40;
    }
    // The adjusted layout is assigned, not the number given, so the property agrees with what
    // ShowLayout receives below.
    AssignProperty("Multi_Screen_Mode", Multi_Screen_Mode, Variant::Integer(layout));
    // The picture is cleared before the layout is shown; in the other order the clear would wipe
    // anything the layout had drawn on it.
    m_picture1.Cls();
    m_display->ShowLayout(layout);
    // Flags the camera mask request once the new layout is in place. m_unitLink is used without a
    // test, so it must exist before this property is set, as must m_display.
    m_unitLink->Requests().Set(RequestFlag::CameraMask106);
    return {};
}

Variant Vidmora::Get_Full_Screen_Mode() {
    // Asks for the current mode at each call; no separate property value is kept here that could
    // fall out of step with it.
    return Variant::Integer(FullScreenMode());
}

DispStatus Vidmora::Put_Full_Screen_Mode(const Variant& value) {
    // The mode is a byte code, so a value that does not convert to one is returned as an error
    // before the screen mode is touched.
    DispResult<uint8_t> code = value.ToByte();
    if (!code.ok()) {
        return code.error();
    }
    PutFullScreenMode(*this, code.value());
    return {};
}

Variant Vidmora::Get_Search_Text() {
    // Relies on Search_Text converting to a string, which Put_Search_Text ensures by storing only
    // strings.
    return Search_Text.ChangeType(VT_BSTR).value();
}

DispStatus Vidmora::Put_Search_Text(const Variant& value) {
    // Converted first, so that the length test below applies to the text itself whatever type the
    // container passed.
    DispResult<std::string> text = value.ToString();
    if (!text.ok()) {
        return text.error();
    }
    // A unit takes 50 characters; a longer text is refused and the old one stays.
    if (text.value().size() > kSearchTextChars) {
        // A text of exactly kSearchTextChars still passes; only a longer one is refused, and it is
        // not cut to fit.
        return com::MakeDispError(com::kErrInvalidPropertyValue);
    }
    // Stores the converted text and not the Variant received, so a number given by the container
    // is kept as its text.
    AssignProperty("Search_Text", Search_Text, Variant::String(text.value()));
    return {};
}

} // namespace mor::readerctl
