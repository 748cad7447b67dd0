/*
 * Finds the text for a numbered message, first from a provider the container may install and then
 * from a built-in English table. SetTextProvider creates an automation object by its ProgID and
 * wraps it in a function, which SetTextProviderFn keeps for the calling thread. GetResText asks
 * that function on each call and turns to the table when it gives no answer, so a provider that
 * knows only some numbers still works. The table is constant; the provider is the one piece of
 * state here.
 */
#include "readerctl/core/UserTexts.h"

#include "platform/base/Check.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ContainerEdge.h"
#include "platform/win/Warning.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace mor::readerctl {

namespace {

// The error number TableText fails with when the table has no row for the number asked.
constexpr int kResourceNotFound = 326;

// One row of the table. The rows must stay in ascending order of number, because TableText
// searches by halves: a row put in the wrong place may not be found, and may hide others. Of two
// rows with one number, only the first would be returned.
struct TextEntry {
    int32_t number;
    // A view of a string literal, which lives as long as the program, so the table needs no
    // storage of its own for the texts.
    std::string_view text;
};

// The library's string table, in English; the numbers missing from the run are unused.
constexpr TextEntry kTexts[] = {
    {6000, "Brush size"},
    {6001, "Cameras:"},
    {6002, "Cancel"},
    {6003, "Column"},
    {6004, "Disable"},
    {6005, "Disable All"},
    {6006, "Edit Mode"},
    {6007, "Enable"},
    {6008, "Enable All"},
    {6009, "Message"},
    {6010, "Motion Search Grid Setup"},
    {6011, "OK"},
    {6012, "Row"},
    {6013, "Save Change"},
    {6014, "Save change? "},
    {6015, "Setup Active Zones"},
    {6016, "Single cell"},
    {6017, "Site Info"},
    {6018, "Unable to open a listen socket to monitor incoming alarm calls on the following port "
           "number:"},
    {6019, "Alarm"},
    {6020, "Alarm Database Files"},
    {6021, "Alarm Log"},
    {6022, "Alarm Monitor Settings"},
    {6023, "Alarm Monitor"},
    {6024, "All"},
    {6025, "Are you sure you want to delete the selected alarm?"},
    {6026, "Camera"},
    {6027, "Connect To Site"},
    {6028, "Copy System Log"},
    {6029, "Date/Time"},
    {6030, "Do you want to clear the System Log?"},
    {6031, "File"},
    {6032, "Format"},
    {6033, "Main"},
    {6034, "Mark as New"},
    {6035, "NTSC"},
    {6036, "New"},
    {6037, "Open"},
    {6038, "Open/Create Alarm Database File"},
    {6039, "PAL"},
    {6040, "Play"},
    {6041, "Play Alarm Images"},
    {6042, "Post"},
    {6043, "Pre"},
    {6044, "Setup"},
    {6045, "Site Description"},
    {6046, "Site Serial Number"},
    {6047, "System Log  "},
    {6048, "Type"},
    {6049, "Unit Date/Time"},
    {6050, "Unit IP Address"},
    {6051, "Unmark as New"},
    {6052, "Vidloss"},
    {6053, "View Site Info"},
    {6054, "alarms are selected. Are you sure you want to delete them?"},
    {6056, "Done"},
    {6057, "Number of Images to be uploaded for each Alarm Camera"},
    {6058, "Post-Alarm:"},
    {6059, "Pre-Alarm:"},
    {6060, "ATM or POS Text Log"},
    {6061, "Clear"},
    {6062, "Exit"},
    {6063, "Freeze Log"},
    {6064, "Print Selected Lines with Current Image"},
    {6065, "Save"},
    {6066, "Save Current Text Data to a File"},
    {6067, "Save all the Lines to a File"},
    {6068, "Save the Selected Lines to a File"},
    {6069, "Show Camera Number"},
    {6070, "Show Timestamp"},
    {6071, "Text File"},
    {6072, "The data has been printed!"},
    {6073, "There are no lines of text to save!"},
    {6074, "There has been a problem printing the data."},
    {6075, "IP Addr:"},
    {6076, "Serial No:"},
    {6077, "Unable to bind using UDP protocol"},
    {6078, "Unit Name:"},
    {6079, "Unit detected"},
    {6080, "- When asked to enter a Name for the computer you are dialing, please enter the 4 "
           "letter string 'Vorn'."},
    {6081, "- When asked to enter a Phone Number, please enter the 3 digits '123'"},
    {6082, "Access was denied"},
    {6083, "Action"},
    {6084, "Are you ready to proceed?"},
    {6085, "Bad Connection"},
    {6086, "Cannot open the phonebook"},
    {6087, "Dial-Up Entry already exists for Vorn"},
    {6088, "Dialup to"},
    {6089, "Disconnect now?"},
    {6090, "Error Creating a new Dial-Up Entry"},
    {6091, "Error Message"},
    {6092, "Error getting Connection Statistics"},
    {6093, "Error getting Connection Status"},
    {6094, "Error with port or device"},
    {6095, "General error reported by device"},
    {6096, "Good Connection"},
    {6097, "Hardware Failure "},
    {6098, "Instructions"},
    {6099, "No Dialtone was detected"},
    {6100, "Please redo the setup..."},
    {6101, "Please take note of the following before proceeding..."},
    {6102, "The line is busy"},
    {6103, "The phone line connection speed is lower than recommended for video transmission."},
    {6104, "The port is disconnected"},
    {6105, "There has been a problem..."},
    {6106, "There was a problem creating a connection"},
    {6107, "User Disconnected"},
    {6108, "Warning"},
    {6109, "We need to create an Dial-Up Entry to use with the Vidmora..."},
    {6110, "We recommend that you disconnect and retry."},
    {6111, "Would you like to do it now?"},
    {6112, "You will not be able to connect to a remote Vorne before a valid Dialup Entry is not "
           "created..."},
    {6113, "Dialup Screen"},
    {6114, "Absent"},
    {6115, "Data has Changed-Please Refresh"},
    {6116, "Disk Analysis"},
    {6117, "Erase All"},
    {6118, "Erase Select"},
    {6119, "Event"},
    {6120, "Get LogFile"},
    {6121, "New data Available-Please Refresh"},
    {6122, "Play Cycle"},
    {6123, "Play Event Cycle"},
    {6124, "Present"},
    {6125, "Protect"},
    {6126, "Refresh"},
    {6127, "Save as file"},
    {6128, "Save file"},
    {6129, "Search"},
    {6130, "This operation will take several minutes. Do you want to proceed?"},
    {6131, "Unprotect"},
    {6132, "Videoloss"},
    {6133, "Volume"},
    {6134, "Zoom In"},
    {6135, "Zoom Out"},
    {6136, "Cam Flags"},
    {6137, "End Time"},
    {6138, "File Search Results"},
    {6139, "Searching ..."},
    {6140, "Serial Text"},
    {6141, "Start Time"},
    {6142, "Text"},
    {6143, "Time"},
    {6144, "Alarm Occurred"},
    {6145, "Alarm Received"},
    {6146, "Archive Device is Full"},
    {6147, "Archive Device not available"},
    {6148, "Background Archiving Failed"},
    {6149, "Background Archiving Started"},
    {6150, "Background Archiving Stopped"},
    {6151, "Caller rejected the connection!"},
    {6152, "Capturing Alarm"},
    {6153, "Checking site in database..."},
    {6154, "Connect"},
    {6155, "Connection Rejected"},
    {6156, "Control"},
    {6157, "Disconnect"},
    {6158, "Disk is Full"},
    {6159, "Enter Menus"},
    {6160, "Exit Menus"},
    {6161, "Live"},
    {6162, "Medium Erased"},
    {6163, "Normal"},
    {6164, "Recording Started"},
    {6165, "Recording Stopped"},
    {6166, "Requesting"},
    {6167, "Requesting Connection history..."},
    {6168, "Requesting alarm info..."},
    {6169, "Requesting connection priority..."},
    {6170, "Requesting unit status..."},
    {6171, "Selective Archiving Failed"},
    {6172, "Selective Archiving Started"},
    {6173, "Selective Archiving Stopped"},
    {6174, "Unit powered up"},
    {6175, "Video Loss Map"},
    {6176, "Vidloss Occurred"},
    {6177, "Vidloss Status Changed"},
    {6178, "Waiting for alarm info..."},
    {6179, "Waiting for connection reply..."},
    {6180, "Waiting for unit status..."},
    {6181, "alarm images for "},
    {6182, "main "},
    {6183, "post-"},
    {6184, "pre-"},
    {6185, "Cannot preview more than 150 images at a time"},
    {6186, "Error"},
    {6187, "Get Version"},
    {6188, "Image Log"},
    {6190, "Please select images before doing the preview"},
    {6191, "Print"},
    {6192, "Print Preview"},
    {6193, "Print Setup..."},
    {6194, "Select All"},
    {6195, "Unable to print"},
    {6196, "RQ9 unit detected"},
    {6197, "Please Wait..."},
    {6198, "Processing Request..."},
    {6199, "Vehicle ID"},
    {6200, "Accept Call"},
    {6201, "Acknowledge"},
    {6202, "Add"},
    {6203, "Alarm Info for"},
    {6204, "Alarm List"},
    {6205, "Alarm Type"},
    {6206, "Badge"},
    {6207, "Close"},
    {6208, "Comments"},
    {6209, "Description"},
    {6210, "Disconnect from Vehicle"},
    {6211, "File Name"},
    {6212, "IR Number"},
    {6213, "RQ9  Alarm Screen"},
    {6214, "No Active Alarms"},
    {6215, "Pending"},
    {6216, "Receive Time"},
    {6217, "Received"},
    {6218, "Status"},
    {6219, "Triggered"},
    {6220, "Unable to open a listen socket to monitor incoming alarm calls on port 1026!"},
    {6221, "Unknown"},
    {6222, "Vehicle"},
    {6223, "View Live"},
    {6224, "Actions"},
    {6225, "Actions List"},
    {6227, "Alarm File Path:"},
    {6228, "App File Name:"},
    {6229, "Auto Record after connect"},
    {6230, "Browse for folder"},
    {6231, "VORNE Triplex"},
    {6232, "Event File Name:"},
    {6233, "Event File Path:"},
    {6234, "IP Address"},
    {6235, "Sarovane Broadcast List"},
    {6236, "Sarovane Setup"},
    {6237, "Program files"},
    {6238, "Remove"},
    {6239, "Select Actions List"},
    {6240, "Select App file name"},
    {6241, "UnitType"},
    {6242, "Use RQ Address List"},
    {6244, "Vehicle Name "},
    {6245, "default file name used to record images"},
    {6246, "Image Size"},
    {6247, "Large"},
    {6248, "RQ9 Call Received"},
    {6249, "Page Layout"},
    {6251, "Requesting Reason for Call..."},
    {6252, "Small"},
    {6253, "There was a problem creating: "},
    {6254, "There was a problem opening: "},
    {6255, "Uploading Image"},
    {6256, "Uploading Images..."},
    {6257, "Waiting for Camera Titles..."},
    {6258, "Waiting for Reason for Call..."},
    {6259, "Additional text"},
    {6260, "Condition"},
    {6261, "Conditions"},
    {6262, "Default"},
    {6263, "Limit Exceeded. You can only specify a max of 25 strings to search for."},
    {6264, "Please specify values for text and amount"},
    {6265, "Retail Search"},
    {6266, "Search List"},
    {6267, "Start Search"},
    {6268, "Start Time/Date"},
    {6269, "Stop Time/Date"},
    {6270, "The Start Time/Date can not be later than the Stop Time/Date. Please choose a correct "
           "time range."},
    {6271, "Value"},
    {6272, "Values can only be numeric"},
    {6273, "An error has occured"},
    {6274, "Bytes Uploaded"},
    {6275, "Choose Filename"},
    {6276, "File Saved Successfully"},
    {6277, "Images Uploaded"},
    {6278, "RQ9 Image Sequences"},
    {6279, "Maximum File Size Reached"},
    {6280, "Save an Image Sequence"},
    {6281, "Save to File"},
    {6282, "Selected Filesize"},
    {6283, "There is not enough space on the disk for the selected file!"},
    {6284, "There was a problem creating"},
    {6285, "There was a problem opening"},
    {6286, "Uploaded data will be saved"},
    {6287, "Wavelet Image Sequences"},
    {6288, "Cam"},
    {6289, "Event Search Results"},
    {6290, "Motion"},
    {6291, "Next"},
    {6292, "Previous"},
    {6293, "There are no Events to display!"},
    {6294, "Audio"},
    {6295, "Code Version:"},
    {6296, "Contents"},
    {6297, "Contrast"},
    {6298, "Copy"},
    {6299, "Disk Capacity:"},
    {6300, "FPGA Version:"},
    {6301, "Freehand"},
    {6302, "Go"},
    {6303, "H. Contrast"},
    {6304, "Help"},
    {6305, "Histogram Equal."},
    {6306, "Hue"},
    {6307, "In"},
    {6308, "Intensity"},
    {6309, "Invalid data on the clipboard"},
    {6310, "Load "},
    {6311, "MAC Address:"},
    {6312, "Menu Version:"},
    {6313, "Noise Removal"},
    {6314, "Off"},
    {6315, "On"},
    {6316, "Open A File"},
    {6317, "Out"},
    {6318, "PPC Version:"},
    {6319, "Paste"},
    {6320, "Rectangular"},
    {6321, "Region Selection"},
    {6322, "Saturation"},
    {6323, "Save a File"},
    {6324, "Serial Number:"},
    {6325, "Sharpen"},
    {6326, "Stop"},
    {6327, "There has been a problem trying to print... Please ensure that a printer is installed "
           "for this PC."},
    {6328, "Undo "},
    {6330, "Version Info"},
    {6331, "VidmoraStudio"},
    {6332, "Zoom"},
    {6333, "Connection Closed"},
    {6334, "Connection Closed by Server!"},
    {6335, "Connection Closed by client!"},
    {6336, "Remote connection lost"},
    {6337, "Socket not Ready..."},
    {6338, "ok"},
    {6339, " Alarm - Image"},
    {6340, "Alarm play is not available because you are currently connected to a unit."},
    {6341, "AlarmIndex"},
    {6342, "Already connected to a unit. Please disconnect first."},
    {6343, "Blur"},
    {6344, "Building disk map..."},
    {6345, "Connected to "},
    {6347, "Connecting to "},
    {6351, "Do you want to delete all snapshot files?"},
    {6352, "End Time is earlier than Begin Time"},
    {6353, "End Time is earlier than Earliest time on the Volume"},
    {6354, "Enhance"},
    {6355, "Error Reading from File"},
    {6356, "Failed to save the picture to the file:"},
    {6360, "Main Vidloss"},
    {6361, "Mute Audio"},
    {6362, "No Entries in Broadcast Address list"},
    {6363, "No default printer installed."},
    {6364, "No recorded data found for the specified time range"},
    {6365, "Play Audio "},
    {6367, "Please ensure that the chosen file contains Sarovane Data."},
    {6368, "Please ensure that the chosen file contains Wavelet Data."},
    {6369, "Please select a larger zoom area"},
    {6370, "Please select a valid filename for the Recording Database"},
    {6371, "Post Vidloss"},
    {6372, "Pre Vidloss"},
    {6373, "Printer Error"},
    {6374, "Process Alarm Error:"},
    {6375, "Recording has stopped because the maximum file size has been reached."},
    {6376, "Restore"},
    {6377, "Restore All"},
    {6381, "Start Time is later than latest time on the Volume"},
    {6382,
     "There has been a problem reading from the selected file. Please reselect a file to play."},
    {6384, "There has been a problem retrieving information about this site from the database. "
           "Make sure the serial number for this site has been entere"},
    {6385, "There is a problem reading from the selected file..."},
    {6386, "There is no recorded data available on the disk..."},
    {6387, "There is only disk space for "},
    {6388, "There was a problem opening this file: "},
    {6389, "To install and select a default printer, select the Setting / Printers command in the "
           "Start menu, and then double-click on the Add Printer i"},
    {6390, "Unable to Initialize the Audio Device!"},
    {6391, "Unable to connect to: "},
    {6392, "Unable to load a new image: "},
    {6393, "Unable to open the VidmoraStudio"},
    {6394, "Warning Message"},
    {6395, "We recommend that you use the SLOW setting when making a POTS connection."},
    {6396, "Would you like to make this connection at the recommended SLOW setting?"},
    {6397, "Your Network Speed is currently set to FAST in the menus."},
    {6398, "ZoomIn"},
    {6399, "ZoomOut"},
    {6401, "View All Alarms Or Only New Alarms"},
    {6402, "The FAT file system does not support file sizes greater than 2GB. The file you save "
           "will be truncated to a 2GB file."},
    {6403, "The FAT32 file system does not support file sizes greater than 4GB. The file you save "
           "will be truncated to a 4GB file."},
};

// Each thread has its own provider, empty at first. One installed on one thread is not seen on
// another, where GetResText goes straight to the table. The function, and the hold it has on a
// provider object, stays until it is replaced or the thread ends.
thread_local TextProviderFn t_provider;

} // namespace

// Looks only in the built-in table, whatever provider is installed. An unused number is a failure
// rather than an empty text, so the caller can tell the two apart.
vb::VbValue<std::string> TableText(int32_t number) {
    auto it = std::lower_bound(std::begin(kTexts), std::end(kTexts), number,
                               [](const TextEntry& e, int32_t n) { return e.number < n; });
    // The search stops at the first row not below the number, which need not be the row asked for:
    // 6055 stops at 6056, "Done", and must fail rather than return that text. For 6404, beyond the
    // last row, it stops at the end, where there is no row to read; that is why the end is tested
    // first.
    if (it == std::end(kTexts) || it->number != number) {
        return vb::VbValue<std::string>::Fail(kResourceNotFound);
    }
    return vb::VbValue<std::string>::Of(std::string(it->text));
}

// Gives the numbers in table order, so ascending and without the unused ones. TableText succeeds
// for each of them. Numbers that only a provider knows are not included.
std::vector<int32_t> TableNumbers() {
    std::vector<int32_t> numbers;
    for (const TextEntry& e : kTexts) {
        numbers.push_back(e.number);
    }
    return numbers;
}

// Replaces the calling thread's provider and lets go of the one before. An empty function removes
// the provider, and GetResText then answers from the table alone.
void SetTextProviderFn(TextProviderFn provider) {
    t_provider = std::move(provider);
}

// Tells only that a function is installed on this thread, not that it will answer: SetTextProvider
// installs one even for an object that turns out to lack the method.
bool HasTextProvider() {
    return static_cast<bool>(t_provider);
}

// The provider comes first and may also answer numbers the table does not have. When it gives no
// value, only this number falls back to English, so a screen can show texts from both sources. The
// provider stays installed and is asked again next time.
std::string GetResText(int32_t number) {
    if (t_provider) {
        // Asked every time: a provider may change its language while we run.
        if (std::optional<std::string> text = t_provider(number)) {
            // An empty string is an answer too and is returned as it is; only a missing value
            // leads on to the table.
            return *text;
        }
    }
    vb::VbValue<std::string> text = TableText(number);
    // Reached with a failure when neither source knows the number, such as 6055 without a
    // provider. The caller then gets an empty text, not an error.
    MOR_CHECK(text.ok(), return "");
    return text.value;
}

void SetTextProvider(const std::string& progId) {
    // The old provider goes before the new one is created. If creation fails, the thread is left
    // with the table's texts and not with those of the earlier provider.
    SetTextProviderFn(nullptr);
    com::DispResult<std::shared_ptr<com::IDispatch>> made = com::CreateObject(progId);
    // Creation can fail with an error, or succeed and still give no object. Both must stop here,
    // since the function installed below uses the object without testing it. The warning says
    // "none" in the second case, because there is no error to read a description from.
    if (!made.ok() || !made.value()) {
        win::ReportWarning("Vidmora: no text provider \"" + progId +
                           "\": " + (made.ok() ? std::string("none") : made.error().description));
        return;
    }
    std::shared_ptr<com::IDispatch> provider = made.value();
    // The function holds its own share of the object, which keeps it alive after this method
    // returns. Each step that fails returns no value, which sends GetResText to the table for that
    // number.
    SetTextProviderFn([provider](int32_t number) -> std::optional<std::string> {
        // The method is looked up by name for every text, not once at installation. An object
        // without it is therefore accepted without a warning, and each text then comes from the
        // table.
        com::DispResult<com::DISPID> id = provider->GetIDOfName("getresourcestring");
        if (!id.ok()) {
            return std::nullopt;
        }
        // The number is passed by reference as a 32-bit integer, so this variable has to live
        // until Invoke returns. It is made anew for each call, so a method that writes to its
        // argument changes nothing for the next text.
        com::Variant n = com::Variant::Long(number);
        com::Variant args[] = {com::Variant::Ref(n, com::VT_I4)};
        com::Variant result;
        // A provider that reports an error for a number it does not know ends up here, and the
        // table answers instead.
        if (!provider->Invoke(id.value(), com::DISPATCH_METHOD, args, &result).ok()) {
            return std::nullopt;
        }
        // The method may return something other than a string, so the result is turned into text
        // first; one that cannot be converted counts as no answer.
        com::DispResult<std::string> text = result.ToString();
        if (!text.ok()) {
            return std::nullopt;
        }
        // The provider is the container's: its text is UTF-8.
        com::DispResult<com::Variant> own =
            com::ValueFromContainer(com::Variant::String(text.value()), com::kErrInvalidCall);
        // Of the failures in this function, this is the one that is reported, with the number of
        // the text. A missing method, a failed call or a result that is no text passes silently.
        if (!own.ok()) {
            win::ReportWarning("Vidmora: text " + std::to_string(number) +
                               " of the text provider: " + own.error().description);
            return std::nullopt;
        }
        // Returns the converted text, not the one the provider handed over.
        return own.value().bstrVal();
    });
}

} // namespace mor::readerctl
