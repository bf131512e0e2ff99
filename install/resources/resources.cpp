// resources.cpp - dialogs and string table of the installer, written as the
// resource script would have them, one line per control.
#include "resources/resources.h"

#include "gauge/gauge.h"

namespace {

#define CHILD (WS_CHILD | WS_VISIBLE)
#define PUSHBUTTON_STYLE (CHILD | WS_TABSTOP | BS_PUSHBUTTON)
#define DEFPUSHBUTTON_STYLE (CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON)
#define LTEXT_STYLE (CHILD | WS_GROUP | SS_LEFT)
#define CTEXT_STYLE (CHILD | WS_GROUP | SS_CENTER)
#define MODAL_STYLE (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)

const DialogItemResource kInsertDiskItems[] = {
    {"Setup needs the following disk", IDC_DISKPROMPT, "static", LTEXT_STYLE, 37, 1, 143, 12},
    {"", IDC_DISKLABEL, "static", LTEXT_STYLE, 37, 10, 135, 8},
    {"", IDC_DISKDIR, "edit", CHILD | WS_TABSTOP | WS_BORDER | ES_LEFT, 5, 36, 167, 12},
    {"OK", IDOK, "button", DEFPUSHBUTTON_STYLE, 98, 54, 35, 14},
    {"Cancel", IDCANCEL, "button", PUSHBUTTON_STYLE, 137, 54, 35, 14},
    {"Disk", IDC_DISKICON, "static", CHILD | SS_ICON, 5, 1, 18, 21},
};

const DialogItemResource kCopyErrorItems[] = {
    {"", IDC_ERRORTEXT, "static", CTEXT_STYLE, 1, 5, 158, 36},
    {"&Retry", IDC_RETRY, "button", DEFPUSHBUTTON_STYLE, 22, 43, 36, 14},
    {"&Ignore", IDC_IGNORE, "button", PUSHBUTTON_STYLE, 62, 43, 36, 14},
    {"&Exit", IDC_EXIT, "button", PUSHBUTTON_STYLE, 100, 43, 36, 14},
};

const DialogItemResource kInstallItems[] = {
    {"Installing Fendral:", -1, "static", LTEXT_STYLE, 24, 4, 102, 10},
    {"Setup will install Fendral into the following directory, which it will create on your hard disk.",
     IDC_INSTALLTEXT1, "static", LTEXT_STYLE, 24, 16, 200, 16},
    {"If you want to install the application in a different directory and/or drive. Type the name of the "
     "directory.",
     IDC_INSTALLTEXT2, "static", LTEXT_STYLE, 24, 36, 192, 16},
    {"Click Continue to begin the installation.", IDC_INSTALLTEXT3, "static", LTEXT_STYLE, 24, 56, 162, 8},
    {"Copy to:", IDC_COPYTO, "static", LTEXT_STYLE, 24, 70, 30, 8},
    {"", IDC_SETUPPATH, "edit", CHILD | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_UPPERCASE, 58, 68, 152, 12},
    {"Continue", IDOK, "button", DEFPUSHBUTTON_STYLE, 48, 84, 42, 12},
    {"Cancel", IDCANCEL, "button", PUSHBUTTON_STYLE, 138, 84, 42, 12},
};

const DialogItemResource kProgressItems[] = {
    {"Text", IDC_PROLINE1, "stext", CHILD, 3, 4, 189, 10},
    {"Text", IDC_PROLINE2, "stext", CHILD, 3, 16, 190, 10},
    {"Text", IDC_PROLINE3, "stext", CHILD, 3, 28, 190, 10},
    {"Text", IDC_PROLINE4, "stext", CHILD, 3, 40, 190, 10},
    {"Press F3 to exit Install.", -1, "static", LTEXT_STYLE, 4, 53, 177, 9},
    {"Text", IDC_PROBAR, "PRO", CHILD, 5, 65, 180, 15},
    {"Cancel", IDCANCEL, "button", PUSHBUTTON_STYLE, 75, 86, 41, 14},
};

#define DIALOG(id, style, x, y, cx, cy, caption, items) \
  { {nullptr, id}, style, x, y, cx, cy, caption, nullptr, 8, "Helv", items, W16_COUNTOF(items) }

const DialogResource kDialogs[] = {
    DIALOG(DLG_INSTALL, MODAL_STYLE, 21, 36, 234, 102, "dialog.caption", kInstallItems),
    DIALOG(DLG_PROGRESS, MODAL_STYLE, 52, 30, 196, 105, "dialog.caption", kProgressItems),
    DIALOG(DLG_INSERTDISK, MODAL_STYLE, 11, 18, 182, 76, "dialog.caption", kInsertDiskItems),
    DIALOG(DLG_COPYERROR, MODAL_STYLE, 11, 18, 160, 60, "File Copy Error", kCopyErrorItems),
};

// A floppy disk, for the insert-disk dialog.
const IconResource kIcons[] = {
    {{"Disk", 0},
     ".----.\n"
     "|[==]|\n"
     "|____|"},
};

const StringResource kStrings[] = {
    {IDS_NOINF,
     "Cannot find the TARVEL.INF file necessary to run Setup; check to ensure that the file is on "
     "the default path."},
    {IDS_NOMEMORY,
     "Insufficient memory to run Setup; close one or more Windows applications to increase "
     "available memory and try again."},
    {IDS_COPYING, "Copying %s"},
    {IDS_SETUPCOPYING, "Setup is copying files..."},
    {IDS_DISKS, "disks"},
    {IDS_APPCOPY, "app.copy.appstuff"},
    {IDS_PROGMANGROUPS, "progman.groups"},
    {IDS_NODISKSPACE,
     "Insufficient disk space; exit Setup and delete one or more files to increase available "
     "disk space.\n"},
    {IDS_BUILDINGGROUPS, "Building Program Manager Groups..."},
    {IDS_EXITQUERY, "Application installation is not yet complete.\nAre you sure you want to exit Install ?"},
    {IDS_INSTALLERROR, "Install Error"},
    {IDS_MINSPACE, "needed.space.minspace"},
    {IDS_NODESTSPACE, "Insufficent disk space on\nspecified destination drive."},
    {IDS_INFNAME, "fendral.inf"},
    {IDS_DEFDIR, "data.defdir"},
    {IDS_NODRIVELETTER, "Type the destination with its drive letter and a colon, as in C:\\FENDRAL."},
    {IDS_NOSUCHDRIVE, "There is no drive %s on this computer."},
    {IDS_BADDOSNAME,
     "DOS cannot hold the name %s: each part has at most 8 characters, a period and 3 more; the whole 64."},
    {IDS_DESTPROTECTED, "Drive %s is write-protected; Setup cannot write to it."},
    {IDS_INFTOOBIG, "%s is too big for Setup to read (more than 65,535 bytes)."},
    {IDS_TOOLARGEFORDOS, "File too large for DOS (4 GB or more); unable to copy file"},
    {IDS_GROUPREFUSED, "Program Manager refused to create the group %s; its items are not added."},
    {IDS_ITEMREFUSED, "Program Manager refused to add the item %s to the group %s."},
    {IDS_GROUPUNANSWERED, "Program Manager did not answer in time when asked to create the group %s."},
    {IDS_ITEMUNANSWERED, "Program Manager did not answer in time when asked to add the item %s to the group %s."},
    {IDS_ENDINSTALLED, "Fendral is installed in %s."},
    {IDS_ENDSTARTIT,
     "Fendral is installed in %s.\nStart it from the desktop menu (%s, %s) or a terminal: FENDRAL_PC=%s %s"},
    {IDS_ENDNOTHING, "Setup was cancelled; nothing was installed."},
    {IDS_ENDCANCELLED, "Setup was cancelled; the files it copied stay in %s. Run Setup again to finish."},
    {IDS_ENDFAILED, "Setup failed: %s.\nThe files it copied stay in %s. Run Setup again to finish."},
    {IDS_ENDFAILEDEARLY, "Setup failed: %s%s"},
    {IDS_DOSERROR, "DOS Error #%d"},
    {20002, "File not found; unable to copy file"},
    {20003, "Path not found; unable to copy file"},
    {20004, "Too many open files"},
    {20005, "Access denied; unable to copy file"},
    {20008, "Insufficient memory"},
    {20015, "Disk drive invalid"},
    {20029, "Write error; unable to copy file"},
    {20039, "Drive %c: is full; unable to copy file"},
    {IDS_NETWORKERROR, "Network error; unable to copy file"},
};

}  // namespace

const ModuleResources InstallModule = {
    "Install",
    4096,
    1024,
    kDialogs,
    W16_COUNTOF(kDialogs),
    nullptr,
    0,
    kStrings,
    W16_COUNTOF(kStrings),
    kIcons,
    W16_COUNTOF(kIcons),
};
