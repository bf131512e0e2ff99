#include "dos/find.h"

#include <cstring>

#include "dos/pc.h"
#include "dos/resolve.h"

namespace win16::dos {
namespace {

constexpr char kStateMark = 'W';
constexpr unsigned kHiddenKinds = _A_HIDDEN | _A_SYSTEM | _A_SUBDIR;
// Positions before the listing's entries: the label, "." and "..".
constexpr uint32_t kLabelAt = 0;
constexpr uint32_t kDotAt = 1;
constexpr uint32_t kDotDotAt = 2;
constexpr uint32_t kFirstEntryAt = 3;

// Where each part of the state sits in the block's reserved bytes.
constexpr size_t kDriveAt = 1;
constexpr size_t kMaskAt = 2;
constexpr size_t kAttribAt = 13;
constexpr size_t kPositionAt = 14;  // 3 bytes
constexpr size_t kDirAt = 17;       // 4 bytes

void PutBytes(SearchState &state, size_t at, uint32_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) state[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetBytes(const SearchState &state, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(state[at + i])) << (8 * i);
  return value;
}

// The label as DOS shows it: its first 8 characters, a dot and the rest.
std::string LabelName(const std::string &label) {
  std::string name;
  for (size_t i = 0; i < label.size(); ++i) {
    if (i == 8) name += '.';
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(label[i])));
  }
  return name;
}

Fcb DotFcb(const char *dots) {
  Fcb fcb;
  fcb.fill(' ');
  std::memcpy(fcb.data(), dots, std::strlen(dots));
  return fcb;
}

// The entry at position of a directory, if it matches.
bool Candidate(const Listing &listing, const Drive &drive, bool fRoot, uint32_t position, const Fcb &mask,
               unsigned attrib, Found &out) {
  auto found = [&out](std::string name, unsigned bits, DosDateTime stamp, uint32_t size) {
    out = {bits, stamp.time, stamp.date, size, std::move(name)};
    return true;
  };
  if (position == kLabelAt) {
    const std::string &label = drive.Medium().label;
    if (!(attrib & _A_VOLID) || !fRoot || label.empty() || !MatchesMask(mask, ToFcb(LabelName(label)))) return false;
    return found(LabelName(label), _A_VOLID, listing.stamp, 0);
  }
  // Asked for the label alone, DOS gives nothing else.
  if (attrib == _A_VOLID) return false;
  if (position == kDotAt || position == kDotDotAt) {
    const char *dots = position == kDotAt ? "." : "..";
    if (fRoot || !(attrib & _A_SUBDIR) || !MatchesMask(mask, DotFcb(dots))) return false;
    return found(dots, _A_SUBDIR, listing.stamp, 0);
  }
  const Entry &entry = listing.entries[position - kFirstEntryAt];
  if ((entry.attrib & kHiddenKinds & ~attrib) != 0 || !MatchesMask(mask, entry.fcb)) return false;
  return found(entry.dosName, entry.attrib, entry.stamp, entry.size);
}

}  // namespace

uint32_t SearchTable::IdOf(const Dir &dir) {
  if (auto it = ids_.find(dir); it != ids_.end()) return it->second;
  if (dirs_.size() >= kMaxDirs) {
    // Searches this old are given up.
    ids_.clear();
    dirs_.clear();
  }
  uint32_t id = static_cast<uint32_t>(dirs_.size());
  dirs_.push_back(dir);
  ids_[dir] = id;
  return id;
}

int SearchTable::First(Pc &pc, const char *mask, unsigned attrib, SearchState &state, Found &out) {
  state.fill(0);
  if (int err = pc.faults.Take(WIN16_FAULT_QUERY)) return err;
  Target target;
  if (int err = LocateMask(pc, mask, target)) return err;
  if (target.path.parts.empty() || target.path.fTrailingSeparator) return DOSERR_NO_MORE_FILES;
  Fcb fcb = ToFcb(target.path.parts.back());
  state[0] = kStateMark;
  state[kDriveAt] = static_cast<char>(target.drive->Index());
  std::memcpy(&state[kMaskAt], fcb.data(), fcb.size());
  state[kAttribAt] = static_cast<char>(attrib);
  PutBytes(state, kPositionAt, 0, 3);
  PutBytes(state, kDirAt, IdOf({target.drive->Index(), target.parentRel}), 4);
  return Next(pc, state, out);
}

int SearchTable::Next(Pc &pc, SearchState &state, Found &out) {
  if (state[0] != kStateMark) return DOSERR_NO_MORE_FILES;
  uint32_t id = GetBytes(state, kDirAt, 4);
  Drive *drive = pc.DriveAt(static_cast<unsigned char>(state[kDriveAt]));
  if (id >= dirs_.size() || !drive || dirs_[id].first != drive->Index()) return DOSERR_NO_MORE_FILES;
  if (int err = pc.Access(*drive, false)) return err;
  const std::string rel = dirs_[id].second;
  std::shared_ptr<const Listing> listing;
  if (ListDir(pc, *drive, rel, listing) != 0) return DOSERR_NO_MORE_FILES;
  Fcb mask;
  std::memcpy(mask.data(), &state[kMaskAt], mask.size());
  unsigned attrib = static_cast<unsigned char>(state[kAttribAt]);
  uint32_t end = kFirstEntryAt + static_cast<uint32_t>(listing->entries.size());
  for (uint32_t position = GetBytes(state, kPositionAt, 3); position < end; ++position) {
    if (Candidate(*listing, *drive, rel.empty(), position, mask, attrib, out)) {
      PutBytes(state, kPositionAt, position + 1, 3);
      return 0;
    }
  }
  PutBytes(state, kPositionAt, end, 3);
  return DOSERR_NO_MORE_FILES;
}

}  // namespace win16::dos

using namespace win16::dos;

namespace {

void FillFindT(const Found &found, struct find_t *fileinfo) {
  fileinfo->attrib = static_cast<char>(found.attrib);
  fileinfo->wr_time = found.time;
  fileinfo->wr_date = found.date;
  fileinfo->size = found.size;
  std::memset(fileinfo->name, 0, sizeof fileinfo->name);
  std::memcpy(fileinfo->name, found.name.data(), std::min(found.name.size(), sizeof fileinfo->name - 1));
}

unsigned Search(struct find_t *fileinfo, bool fFirst, const char *mask, unsigned attrib) {
  Pc *pc = Pc::Get();
  if (!pc) return FailDos(DOSERR_INVALID_DRIVE);
  if (!fileinfo) return FailDos(DOSERR_INVALID_DATA);
  SearchState state;
  std::memcpy(state.data(), fileinfo->reserved, state.size());
  Found found;
  int err = fFirst ? pc->searches.First(*pc, mask, attrib, state, found) : pc->searches.Next(*pc, state, found);
  std::memcpy(fileinfo->reserved, state.data(), state.size());
  if (err) return FailDos(err);
  FillFindT(found, fileinfo);
  return 0;
}

}  // namespace

unsigned _dos_findfirst(const char *mask, unsigned attrib, struct find_t *fileinfo) {
  return Search(fileinfo, true, mask, attrib);
}

unsigned _dos_findnext(struct find_t *fileinfo) { return Search(fileinfo, false, nullptr, 0); }
