// dos/resolve.h - from a DOS path to the host entry it names.
//
// A path is read the way DOS reads it: an optional drive ("C:"), then an
// absolute ("\A\B") or current-directory-relative ("A\B", "..\X") path with
// '\' or '/' between the parts.  "." and ".." are taken apart by name, and
// ".." stops at the root.  Every part must be an 8.3 name; each one is then
// looked up, without regard to case, among the DOS-visible entries of its
// directory, so the host path that results consists of entries that DOS can
// see and never leads out of the drive.  Limits: the path as given and the
// full path it names have at most 79 characters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dos/listing.h"
#include "dos/names.h"

namespace win16::dos {

class Pc;
class Drive;

// Parses text into a full DOS path.  0, DOSERR_INVALID_DRIVE, or
// DOSERR_PATH_NOT_FOUND / DOSERR_FILE_NOT_FOUND for a bad directory part /
// last part.  With fWildcards the last part may be a mask.
int ParseDosPath(Pc &pc, const char *text, bool fWildcards, DosPath &out);

struct Target {
  Drive *drive = nullptr;
  DosPath path;
  std::string parentRel;  // host directory of the last part, beneath the root ("" = root)
  std::string hostName;   // the last part's host name, or its DOS name when it does not exist
  bool fRoot = false;     // the path is the drive's root
  bool fExists = false;
  Entry entry;                 // when it exists (and is not the root)
  uint64_t listingSerial = 0;  // of the listing the last part was looked up in, 0 when not cached
  std::string Rel() const;     // host path of the last part beneath the root
  bool IsDir() const { return fRoot || (fExists && entry.fDir); }
};

// The directory that a path reached last, so that the next path into it is
// not looked up part by part again.  It holds while the directory's listing
// is live and no event waits to be applied (ListingCache::IsSettled).  A
// path written as that one was, "C:\A\B" and a name, is not even parsed
// again but for the name.
struct ResolvedDir {
  int nDrive = -1;
  std::vector<std::string> parts;  // its DOS path's parts
  std::string text;                // how they were written, with the drive and from the root; "" when not so
  std::string rel;                 // its host directory beneath the root
  uint64_t serial = 0;             // of its listing
};

// Parses text, begins the access to its drive (fWrite: the disk must be
// writable) and looks up every part.  A missing last part is not an error
// (fExists is false); a missing directory part is DOSERR_PATH_NOT_FOUND.
int Locate(Pc &pc, const char *text, bool fWrite, Target &out);
// The same for a mask: out.hostName is empty and nothing is looked up
// beyond the directory, whose listing comes in listing.  A directory that
// has gone has no files (DOSERR_NO_MORE_FILES); one that cannot be read is
// an error, not an empty directory.
int LocateMask(Pc &pc, const char *text, Target &out, std::shared_ptr<const Listing> &listing);

// The listing of the directory rel of drive.
int ListDir(Pc &pc, Drive &drive, const std::string &rel, std::shared_ptr<const Listing> &out);

}  // namespace win16::dos
