// pass.h - the engine as the run drives it: one pass over the disk in the
// From drive, and the run ledger that the synchronize pass follows.  The
// shell's run calls the engine through this header alone; the engine calls
// nothing above it (it reports through common/common.h).
#pragma once

#include "common/common.h"

// One pass over the disk in the From drive: lpszFromMask is the drive's
// root and the file mask ("A:\*.*"), lpszToRoot the destination root with
// its back-slash ("C:\").
void UpdatePass(LPCSTR lpszFromMask, LPCSTR lpszToRoot);
// Settles the journal of the files put in place (common/files.h): with
// fReplay every file it names that still carries the stamp named gets its
// ledger entry; the ledger is written, and the journal goes once the ledger
// on the disk holds what it named.  A run calls it at its start with
// fReplay, for what an interrupted run left, and at its end without (its
// own files were recorded as they were put in place).
void SettleLedgerJournal(BOOL fReplay);
// A run starts with no member joined.
void ForgetJoinedMember(void);
// The members of 4 GB or more that DOS cannot show, which the walk passes
// over: a run starts with none, and tells the user once at its end which.
void ForgetPassedOverMembers(void);
void ShowPassedOverMembers(void);
// TRUE when the transfer set brought its run ledger SYNC.DB.
BOOL RunLedgerExists(void);
// Writes every file updated under a new name into the run ledger when fWrite
// is set; frees the list.
int FlushRenamedFiles(BOOL fWrite);
