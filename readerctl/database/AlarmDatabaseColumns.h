#pragma once
// The alarm database's tables and columns, each name written once: the new file's layout, the
// writers of a download, the readers and the queries of the alarm database class take them
// from here, so a column cannot be spelt one way where it is made and another where it is read.

namespace mor::readerctl::alarmdb {

// One row per alarm entry of a download; images and the unit's status hang off its Index.
namespace info {
inline constexpr const char* kTable = "AlarmInfo";
inline constexpr const char* kIndex = "Index";
inline constexpr const char* kLocalTime = "LocalTime";
inline constexpr const char* kTimeDate = "TimeDate";
inline constexpr const char* kCameraNumber = "CameraNumber";
inline constexpr const char* kCameraTitle = "CameraTitle";
inline constexpr const char* kBlockNumber = "BlockNumber";
inline constexpr const char* kFieldNumber = "FieldNumber";
inline constexpr const char* kVideoFormat = "VideoFormat";
inline constexpr const char* kAlarmGroup = "AlarmGroup";
inline constexpr const char* kAlarmType = "AlarmType";
inline constexpr const char* kImageCount = "ImageCount";
inline constexpr const char* kImageTotal = "ImageTotal";
inline constexpr const char* kCaptureStatus = "CaptureStatus";
inline constexpr const char* kUnitSerialNumber = "UnitSerialNumber";
inline constexpr const char* kPhoneIP = "PhoneIP";
inline constexpr const char* kUnitStatusIndex = "UnitStatusIndex";
inline constexpr const char* kUserFlags = "UserFlags";
} // namespace info

// One row per downloaded image, tied to its AlarmInfo row by AlarmInfoIndex.
namespace data {
inline constexpr const char* kTable = "AlarmData";
inline constexpr const char* kAlarmInfoIndex = "AlarmInfoIndex";
inline constexpr const char* kImageNumber = "ImageNumber";
inline constexpr const char* kBlockNumber = "BlockNumber";
inline constexpr const char* kFieldNumber = "FieldNumber";
inline constexpr const char* kVideoFormat = "VideoFormat";
inline constexpr const char* kTime = "Time";
inline constexpr const char* kFlags = "Flags";
inline constexpr const char* kImage = "Image";
} // namespace data

// The unit's status reply stored once per download pass.
namespace status {
inline constexpr const char* kTable = "UnitStatus";
inline constexpr const char* kIndex = "Index";
inline constexpr const char* kResponseVersion = "ResponseVersion";
inline constexpr const char* kServerSocketPriority = "ServerSocketPriority";
inline constexpr const char* kStreamSocketPriority = "StreamSocketPriority";
inline constexpr const char* kServerSocketIP = "ServerSocketIP";
inline constexpr const char* kStreamSocketIP = "StreamSocketIP";
inline constexpr const char* kRecordStatus = "RecordStatus";
inline constexpr const char* kRecordDuration = "RecordDuration";
inline constexpr const char* kRecordTimeLeft = "RecordTimeLeft";
inline constexpr const char* kArchiveStatus = "ArchiveStatus";
inline constexpr const char* kArchiveDuration = "ArchiveDuration";
inline constexpr const char* kArchiveTimeLeft = "ArchiveTimeLeft";
inline constexpr const char* kCurrentTime = "CurrentTime";
inline constexpr const char* kPowerOnDuration = "PowerOnDuration";
inline constexpr const char* kMainSWVersion = "MainSWVersion";
inline constexpr const char* kPPCSWVersion = "PPCSWVersion";
inline constexpr const char* kDiskCapacity = "DiskCapacity";
inline constexpr const char* kCurrentAlarm = "CurrentAlarm";
inline constexpr const char* kCurrentVidloss = "CurrentVidloss";
inline constexpr const char* kHistoryAlarm = "HistoryAlarm";
inline constexpr const char* kHistoryVidloss = "HistoryVidloss";
inline constexpr const char* kCurrentRecording = "CurrentRecording";
inline constexpr const char* kCurrentColor = "CurrentColor";
inline constexpr const char* kSerialNumber = "SerialNumber";
} // namespace status

// The alarm monitor's system log.
namespace log {
inline constexpr const char* kTable = "AlarmLog";
inline constexpr const char* kUnitID = "UnitID";
inline constexpr const char* kDateTime = "DateTime";
inline constexpr const char* kLog = "Log";
} // namespace log

// The file's own properties.
inline constexpr const char* kVersionNumber = "Version Number";
inline constexpr const char* kFileType = "File Type";
inline constexpr const char* kTimeOfCreation = "Time of Creation";
// "File Type" of an alarm database.
inline constexpr const char* kAlarmLogFileType = "Alarm Log";

} // namespace mor::readerctl::alarmdb
