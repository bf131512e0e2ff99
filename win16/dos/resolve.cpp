#include "dos/resolve.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dos/pc.h"

namespace win16::dos {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The directory part of a text with a drive and from the root, "C:\A\B" of
// "C:\A\B\NAME", or "" when the text is written otherwise or does not end
// in a name.
std::string_view DirectoryText(std::string_view text) {
  if (text.size() < 3 || text[1] != ':' || !IsSeparator(text[2])) return {};
  size_t start = text.size();  // of the name
  while (!IsSeparator(text[start - 1])) --start;
  std::string_view name = text.substr(start);
  if (name.empty() || name == "." || name == "..") return {};
  return text.substr(0, start - 1);
}

// ParseDosPath for a text in the directory the last path reached, written
// as that path was; -1 when the text is not.
int ParseInLastDir(const ResolvedDir &last, const char *text, bool fWildcards, DosPath &out) {
  if (last.text.empty()) return -1;
  std::string_view whole(text);
  if (whole.size() > kMaxPath || DirectoryText(whole) != last.text) return -1;
  auto name = ParseDosName(whole.substr(last.text.size() + 1), fWildcards);
  if (!name) return DOSERR_FILE_NOT_FOUND;
  out.nDrive = last.nDrive;
  out.fTrailingSeparator = false;
  out.parts.reserve(last.parts.size() + 1);
  out.parts.assign(last.parts.begin(), last.parts.end());
  out.parts.push_back(std::move(*name));
  return out.Length() > kMaxPath ? DOSERR_PATH_NOT_FOUND : 0;
}

int Walk(Pc &pc, const char *text, bool fWrite, bool fMask, Target &out, std::shared_ptr<const Listing> &listing) {
  // What a walk may leave unset (the entry counts only when it exists).
  out.parentRel.clear();
  out.hostName.clear();
  out.fRoot = out.fExists = false;
  out.listingSerial = 0;
  ResolvedDir &last = pc.lastDir;
  int errParse = text ? ParseInLastDir(last, text, fMask, out.path) : -1;
  if (errParse < 0) errParse = ParseDosPath(pc, text, fMask, out.path);
  if (errParse) return errParse;
  out.drive = pc.DriveAt(out.path.nDrive);
  if (HasAccessHook()) {
    // A search with wildcards touches its directory; one for a single name
    // touches only what has that name.
    DosPath touched = out.path;
    if (fMask && !touched.parts.empty() && touched.parts.back().find_first_of("?*") != std::string::npos) {
      touched.parts.pop_back();
    }
    RunAccessHook(pc, touched.Text().c_str());
  }
  if (int err = pc.Access(*out.drive, fWrite)) return err;
  const auto &parts = out.path.parts;
  if (parts.empty()) {
    out.fRoot = !fMask;
    out.fExists = !fMask;
    return 0;
  }
  const size_t cDirs = parts.size() - 1;
  if (cDirs > 0 && last.nDrive == out.path.nDrive && last.parts.size() == cDirs &&
      std::equal(last.parts.begin(), last.parts.end(), parts.begin()) && pc.listings.IsSettled(last.serial)) {
    out.parentRel = last.rel;
  } else {
    std::string rel;
    for (size_t i = 0; i < cDirs; ++i) {
      if (int err = ListDir(pc, *out.drive, rel, listing)) return DosErrorOfHost(err, true);
      const ListedSlot *slot = listing->FindSlot(ToFcb(parts[i]));
      if (!slot || !slot->IsDir()) return DOSERR_PATH_NOT_FOUND;
      if (!rel.empty()) rel += '/';
      rel += listing->HostName(*slot);
    }
    out.parentRel = std::move(rel);
  }
  if (int err = ListDir(pc, *out.drive, out.parentRel, listing)) {
    return fMask && err == -ENOENT ? DOSERR_NO_MORE_FILES : DosErrorOfHost(err, true);
  }
  if (cDirs > 0 && listing->serial != 0) {
    if (last.serial != listing->serial) {
      last.nDrive = out.path.nDrive;
      last.parts.assign(parts.begin(), parts.begin() + static_cast<long>(cDirs));
      last.rel = out.parentRel;
      last.serial = listing->serial;
      last.text.clear();
    }
    if (last.text.empty()) last.text = DirectoryText(text);
  }
  if (fMask) return 0;
  out.listingSerial = listing->serial;
  if (auto entry = listing->Find(parts.back())) {
    out.fExists = true;
    out.entry = std::move(*entry);
    out.hostName = out.entry.hostName;
  } else if (fWrite && listing->oversized.count(parts.back()) != 0) {
    // A file DOS cannot show (4 GB or more) holds the name: a create or a
    // replacement would destroy it unseen.
    return DOSERR_FILE_EXISTS;
  } else {
    out.hostName = parts.back();
  }
  return 0;
}

}  // namespace

int ParseDosPath(Pc &pc, const char *text, bool fWildcards, DosPath &out) {
  out.parts.clear();
  out.fTrailingSeparator = false;
  if (!text || !*text || std::strlen(text) > kMaxPath) return DOSERR_PATH_NOT_FOUND;
  std::string_view rest(text);
  out.nDrive = pc.currentDrive;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(rest[0]))) return DOSERR_INVALID_DRIVE;
    out.nDrive = std::toupper(static_cast<unsigned char>(rest[0])) - 'A';
    rest.remove_prefix(2);
  }
  Drive *drive = pc.DriveAt(out.nDrive);
  if (!drive) return DOSERR_INVALID_DRIVE;
  if (!rest.empty() && IsSeparator(rest.front())) {
    rest.remove_prefix(1);
  } else {
    out.parts = drive->cwd;
  }
  if (rest.empty()) return 0;
  out.parts.reserve(out.parts.size() + 4);
  while (!rest.empty()) {
    size_t sep = 0;
    while (sep < rest.size() && !IsSeparator(rest[sep])) ++sep;
    std::string_view part = rest.substr(0, sep);
    bool fSeparator = sep < rest.size();
    rest = fSeparator ? rest.substr(sep + 1) : std::string_view();
    bool fLast = rest.empty();
    if (fLast && fSeparator) out.fTrailingSeparator = true;
    if (part.empty()) return DOSERR_PATH_NOT_FOUND;
    if (part == ".") continue;
    if (part == "..") {
      if (!out.parts.empty()) out.parts.pop_back();
      continue;
    }
    auto name = ParseDosName(part, fWildcards && fLast && !out.fTrailingSeparator);
    if (!name) return fLast && !out.fTrailingSeparator ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
    out.parts.push_back(std::move(*name));
  }
  if (out.Length() > kMaxPath) return DOSERR_PATH_NOT_FOUND;
  return 0;
}

std::string Target::Rel() const {
  if (fRoot) return {};
  return Join(parentRel, hostName);
}

int Locate(Pc &pc, const char *text, bool fWrite, Target &out) {
  std::shared_ptr<const Listing> listing;
  return Walk(pc, text, fWrite, false, out, listing);
}

int LocateMask(Pc &pc, const char *text, Target &out, std::shared_ptr<const Listing> &listing) {
  return Walk(pc, text, false, true, out, listing);
}

int ListDir(Pc &pc, Drive &drive, const std::string &rel, std::shared_ptr<const Listing> &out) {
  return pc.listings.Get(drive.Index(), drive.RootFd(), rel, out);
}

}  // namespace win16::dos
