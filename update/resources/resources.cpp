// resources.cpp - dialogs, menu, icon and string table of the Update Utility,
// written as the resource script would have them, one line per control.
#include "resources/resources.h"

namespace {

#define CHILD (WS_CHILD | WS_VISIBLE)
#define PUSHBUTTON_STYLE (CHILD | WS_TABSTOP | BS_PUSHBUTTON)
#define DEFPUSHBUTTON_STYLE (CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON)
#define LTEXT_STYLE (CHILD | WS_GROUP | SS_LEFT)
#define RTEXT_STYLE (CHILD | WS_GROUP | SS_RIGHT)
#define CTEXT_STYLE (CHILD | WS_GROUP | SS_CENTER)
#define DRIVE_COMBO_STYLE (CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT)
#define MODAL_STYLE (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)

const DialogItemResource kUpdateItems[] = {
    {"&Start", 10, "button", DEFPUSHBUTTON_STYLE, 16, 58, 50, 12},
    {"&OK", 15, "button", PUSHBUTTON_STYLE, 81, 58, 50, 12},
    {"&Help", 110, "button", PUSHBUTTON_STYLE, 146, 58, 50, 12},
    {"", 359, "combobox", DRIVE_COMBO_STYLE, 31, 19, 28, 52},
    {"", 360, "combobox", DRIVE_COMBO_STYLE, 152, 19, 28, 52},
    {"================>", 204, "static", CTEXT_STYLE, 60, 21, 90, 8},
    {"From", 203, "static", LTEXT_STYLE, 31, 6, 20, 8},
    {"To", 205, "static", LTEXT_STYLE, 152, 8, 20, 8},
};

const DialogItemResource kAboutItems[] = {
    {"Microsoft Windows", -1, "static", CTEXT_STYLE, 0, 5, 184, 8},
    {"Fendral Update Utility", -1, "static", CTEXT_STYLE, 0, 14, 184, 8},
    {"Version 2.00", -1, "static", CTEXT_STYLE, 0, 34, 184, 8},
    {"Copyright (c) Fendral Software.", -1, "static", CTEXT_STYLE, 0, 47, 184, 8},
    {"All rights reserved.", -1, "static", CTEXT_STYLE, 0, 56, 184, 8},
    {"ICON1", -1, "static", CHILD | SS_ICON, 20, 14, 16, 16},
    {"009", -1, "static", LTEXT_STYLE, 168, 76, 14, 8},
    {"&OK", 20, "button", DEFPUSHBUTTON_STYLE, 76, 72, 32, 12},
};

const DialogItemResource kDisplayRestItems[] = {
    {"Update Statistics", 323, "button", CHILD | BS_GROUPBOX, 5, 11, 228, 109},
    {"Updating", 775, "static", RTEXT_STYLE, 10, 25, 35, 8},
    {"", 765, "static", LTEXT_STYLE, 58, 25, 166, 8},
    {"As", 780, "static", CTEXT_STYLE, 13, 46, 32, 8},
    {"", 770, "static", LTEXT_STYLE, 58, 46, 166, 8},
    {"File Size (in bytes)", 101, "static", CTEXT_STYLE, 14, 66, 41, 17},
    {"Bytes Updated", 101, "static", CTEXT_STYLE, 20, 89, 35, 16},
    {"Files Updated", 101, "static", CTEXT_STYLE, 130, 65, 37, 18},
    {"Total Bytes Updated", 101, "static", CTEXT_STYLE, 130, 88, 37, 16},
    {"0", 338, "static", RTEXT_STYLE, 65, 70, 43, 8},
    {"0", 342, "static", RTEXT_STYLE, 65, 93, 43, 8},
    {"0", 343, "static", RTEXT_STYLE, 179, 70, 42, 8},
    {"0", 349, "static", RTEXT_STYLE, 179, 93, 42, 8},
    {"", 354, "listbox", CHILD | WS_BORDER | LBS_NOTIFY, 239, 15, 66, 116},
    {"Files Updated:", 356, "static", LTEXT_STYLE, 239, 2, 73, 8},
    {"&Cancel", 15, "button", DEFPUSHBUTTON_STYLE, 123, 130, 80, 15},
    {"", 101, "static", CHILD | SS_BLACKFRAME, 54, 23, 173, 12},
    {"", 101, "static", CHILD | SS_BLACKFRAME, 54, 44, 173, 12},
    {"", 101, "static", CHILD | SS_BLACKFRAME, 64, 68, 45, 12},
    {"", 101, "static", CHILD | SS_BLACKFRAME, 64, 91, 45, 12},
    {"", 101, "static", CHILD | SS_BLACKFRAME, 177, 68, 45, 12},
    {"", 101, "static", CHILD | SS_BLACKFRAME, 177, 91, 45, 12},
};

const DialogItemResource kCompletedItems[] = {
    {"", 411, "static", RTEXT_STYLE, 31, 10, 40, 8},
    {"Files", 103, "static", LTEXT_STYLE, 76, 10, 20, 8},
    {"", 412, "static", RTEXT_STYLE, 31, 23, 40, 8},
    {"Bytes updated", 106, "static", LTEXT_STYLE, 76, 23, 55, 8},
    {"OK", 20, "button", DEFPUSHBUTTON_STYLE, 57, 42, 40, 14},
};

const DialogItemResource kWarnItems[] = {
    {"", 101, "static", LTEXT_STYLE, 6, 4, 229, 59},
    {"Cancel", 15, "button", PUSHBUTTON_STYLE, 45, 72, 40, 14},
    {"Rename", 76, "button", PUSHBUTTON_STYLE, 101, 72, 40, 14},
    {"Overwrite", 75, "button", PUSHBUTTON_STYLE, 157, 72, 40, 14},
};

const DialogItemResource kRenameItems[] = {
    {"&New name:", -1, "static", LTEXT_STYLE, 28, 8, 63, 8},
    {"", 100, "edit", CHILD | WS_TABSTOP | WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL, 28, 20, 63, 12},
    {"&OK", 20, "button", DEFPUSHBUTTON_STYLE, 10, 48, 40, 14},
    {"&Cancel", 15, "button", PUSHBUTTON_STYLE, 66, 48, 40, 14},
};

const DialogItemResource kShadInfoItems[] = {
    {"Searching:", -1, "static", LTEXT_STYLE, 8, 8, 40, 8},
    {"", 910, "static", LTEXT_STYLE, 50, 8, 176, 8},
    {"Number of files deleted:", 315, "static", LTEXT_STYLE, 8, 22, 96, 8},
    {"0", 409, "static", RTEXT_STYLE, 106, 22, 30, 8},
    {"Files Deleted:", 352, "static", LTEXT_STYLE, 8, 36, 60, 8},
    {"", 324, "listbox", CHILD | WS_BORDER | LBS_NOTIFY, 8, 46, 216, 70},
    {"&Cancel", 15, "button", DEFPUSHBUTTON_STYLE, 91, 122, 50, 14},
};

const DialogItemResource kVerifyItems[] = {
    {"", 101, "static", LTEXT_STYLE, 5, 5, 191, 49},
    {"&Yes", 77, "button", PUSHBUTTON_STYLE, 8, 64, 40, 14},
    {"&No", 78, "button", PUSHBUTTON_STYLE, 56, 64, 40, 14},
    {"&Cancel", 15, "button", PUSHBUTTON_STYLE, 104, 64, 40, 14},
    {"Yes to &All", 79, "button", PUSHBUTTON_STYLE, 152, 64, 44, 14},
};

#define DIALOG(name, style, x, y, cx, cy, caption, menu, font, items) \
  { {name, 0}, style, x, y, cx, cy, caption, menu, 8, font, items, W16_COUNTOF(items) }

const DialogResource kDialogs[] = {
    DIALOG("UPDATE", WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX, 65, 32, 213, 79, "Fendral Update Utility", "MainMenu",
           "Helv", kUpdateItems),
    DIALOG("ABOUTBOX", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 56, 62, 184, 88, "About Fendral Update", nullptr, "Helv",
           kAboutItems),
    DIALOG("DISPLAYREST", WS_POPUP | WS_VISIBLE | WS_CAPTION, 21, 38, 313, 157, "Update Status", nullptr, "Helv",
           kDisplayRestItems),
    DIALOG("MVRESTCMPLTE", MODAL_STYLE, 102, 38, 160, 61, "Update Completed", nullptr, "Helv", kCompletedItems),
    DIALOG("UPDATEWARN", MODAL_STYLE, 63, 70, 242, 92, "Warning", nullptr, "MS Sans Serif", kWarnItems),
    DIALOG("FILERENAME", MODAL_STYLE, 99, 84, 120, 68, "File Rename", nullptr, "MS Sans Serif", kRenameItems),
    DIALOG("SHADINFO", WS_POPUP | WS_VISIBLE | WS_CAPTION, 40, 30, 232, 142, "Synchronization Status", nullptr, "Helv",
           kShadInfoItems),
    DIALOG("VERIFY", MODAL_STYLE, 60, 50, 201, 86, "Synchronizing Files", nullptr, "Helv", kVerifyItems),
};

const MenuItemResource kMainMenuItems[] = {
    {0, "&Help", 0, MF_POPUP},
    {1, "&About Fendral Update...", 120, MF_STRING},
    {1, "&Help on Fendral Update...", 110, MF_STRING},
};

const MenuResource kMenus[] = {
    {{"MainMenu", 0}, kMainMenuItems, W16_COUNTOF(kMainMenuItems)},
};

// Two disks and an arrow between them: the transfer of the set.
const IconResource kIcons[] = {
    {{"ICON1", 0},
     "[==]   \n"
     "|FD|>>>\n"
     "[==]   "},
};

const StringResource kStrings[] = {
    {9, "Source"},
    {50, "\rPath must not end with a backslash (\\)"},
    {55, "drive "},
    {56, " is not ready."},
    {75, "Update Aborted"},
    {76, "Update Complete"},
    {77, "\rfile too large for destination media. Update function aborted."},
    {78, "Update Aborted. Insufficient space on dest to complete update."},
    {79, "will be left as it was before this update. Are you sure you want to cancel update now?"},
    {80, "Destination drive not available.\rUpdate aborted."},
    {82, "Only partial update successful due to insufficient disk space.\r"},
    {83, "\rFunction aborted.\r "},
    {90, "As"},
    {91, "Comparing"},
    {92, "Updating"},
    {93, "vs."},
    {95, "If you cancel the update process at this point,"},
    {96, "Error creating path "},
    {97, "File Error "},
    {98, "Not enough memory to read source file\r"},
    {99, " bytes available."},
    {100, "File error opening "},
    {101, "File error reading "},
    {103, "File error writing "},
    {104, "A Sharing Violation has occurred opening "},
    {105, " was not updated; any earlier version on the destination drive is kept."},
    {106, "Error writing the time stamp"},
    {117, "Destination"},
    {258, "Purge"},
    {300, "The disk in drive "},
    {301, ": is not disk number "},
    {302, ". Please replace this with disk number "},
    {303, " and press <RETRY> "},
    {304, "or press <CANCEL> to stop this update."},
    {316, "Source and destination paths cannot be equal. Function aborted."},
    {329,
     "The file being updated, which has been split on this backup media, no longer exists on this "
     "disk. "},
    {330, "Any earlier version on the destination is kept."},
    {334, "Fendral is about to transfer a version of file "},
    {335, " from the transfer disk over a file with the same name dated "},
    {336, ". BOTH OF THESE FILES HAVE BEEN CHANGED. Do you wish to <CANCEL> this "},
    {337, "update, <OVERWRITE> the changed file on the destination drive with the "},
    {338,
     "file on the transfer disk, or <RENAME> to update this file to a different name on the "
     "destination disk?"},
    {339, "Fendral has found a newer verion of the file "},
    {340, " on the destination media. The older version on the transfer media has a date of "},
    {341, ". Do you wish to <CANCEL> this "},
    {342, "update, <OVERWRITE> the newer version of the file on the destination drive with the "},
    {343,
     "older verions of the file on the transfer disk, or <RENAME> to update this file to a "
     "different name on the destination disk?"},
    {344, "When you transferred these files you enabled the synchronize option. "},
    {345,
     "This option will delete the files within the transfer configurations on this pc which no "
     "longer"},
    {346, " exist on the transfer pc. Do you want to delete "},
    {347,
     "Because you chose not to delete file(s) on the destination which do not exist on the "
     "source, your drives are not synchronized. "},
    {348,
     "To accomplish this now you must do a full transfer with the synchronize option enabled "
     "from the source to the destination "},
    {349, "and from the destination to the source."},
    {360,
     "These files on the transfer disk are larger than DOS can hold (4,294,967,295 bytes) and were not "
     "updated:"},
    {361, "and "},
    {362, " more."},
    {363, "Cannot write to drive "},
    {364, ": the drive is write-protected.\rUpdate aborted."},
    {365, "Cannot write to "},
    {366, ": the directory is read-only for this user.\rUpdate aborted."},
};

}  // namespace

const ModuleResources UpdateModule = {
    "Update",
    20000,
    25000,
    kDialogs,
    W16_COUNTOF(kDialogs),
    kMenus,
    W16_COUNTOF(kMenus),
    kStrings,
    W16_COUNTOF(kStrings),
    kIcons,
    W16_COUNTOF(kIcons),
};
