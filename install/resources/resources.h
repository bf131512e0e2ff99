// resources.h - the module resources of the Fendral installer and the
// numbers of its dialogs, controls and strings.
#pragma once

#include <win16.h>

// The whole module: dialogs and string table, as Win16Run takes it.
extern const ModuleResources InstallModule;

// The destination dialog.
#define DLG_INSTALL 11
#define IDC_INSTALLTEXT1 103
#define IDC_INSTALLTEXT2 104
#define IDC_INSTALLTEXT3 105
#define IDC_COPYTO 107
#define IDC_SETUPPATH 200

// The insert-disk dialog.
#define DLG_INSERTDISK 16
#define IDC_DISKPROMPT 110
#define IDC_DISKLABEL 12
#define IDC_DISKDIR 11
#define IDC_DISKICON 105

// The file-copy error dialog.
#define DLG_COPYERROR 19
#define IDC_ERRORTEXT 4001
#define IDC_RETRY 5
#define IDC_IGNORE 6
#define IDC_EXIT 4

// String table.
#define IDS_NOINF 372
#define IDS_NOMEMORY 393
#define IDS_COPYING 317
#define IDS_SETUPCOPYING 319
#define IDS_DISKS 329
#define IDS_APPCOPY 332
#define IDS_PROGMANGROUPS 354
#define IDS_NODISKSPACE 359
#define IDS_BUILDINGGROUPS 431
#define IDS_EXITQUERY 432
#define IDS_INSTALLERROR 433
#define IDS_MINSPACE 434
#define IDS_NODESTSPACE 435
#define IDS_INFNAME 436
#define IDS_DEFDIR 437
#define IDS_NODRIVELETTER 440
#define IDS_NOSUCHDRIVE 441
#define IDS_BADDOSNAME 442
#define IDS_DESTPROTECTED 443
#define IDS_INFTOOBIG 444
#define IDS_TOOLARGEFORDOS 445
#define IDS_GROUPREFUSED 446
#define IDS_ITEMREFUSED 447
#define IDS_GROUPUNANSWERED 448
#define IDS_ITEMUNANSWERED 449
#define IDS_ENDINSTALLED 450
#define IDS_ENDSTARTIT 451
#define IDS_ENDNOTHING 452
#define IDS_ENDCANCELLED 453
#define IDS_ENDFAILED 454
#define IDS_ENDFAILEDEARLY 455
#define IDS_DOSERROR 20000
#define IDS_NETWORKERROR 20032
