#include "dos/find.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "dos/pc.h"
#include "dos/resolve.h"

namespace win16::dos {
namespace {

constexpr char kStateMark = 'W';
constexpr unsigned kHiddenKinds = _A_HIDDEN | _A_SYSTEM | _A_SUBDIR;

// How far a search has come: before the label, "." and ".." that precede a
// listing's entries, or past the entry whose name the block holds.
enum Progress : char { kAtStart, kPastLabel, kPastDot, kPastDotDot, kPastEntry };

// Where each part of the state sits in the block's reserved bytes.
constexpr size_t kDriveAt = 1;
constexpr size_t kSearchAt = 2;  // 4 bytes
constexpr size_t kProgressAt = 6;
constexpr size_t kLastAt = 7;  // the last entry returned, in FCB form; the name of a one-name search
constexpr size_t kAttribAt = kLastAt + sizeof(Fcb);  // the attributes of a one-name search
static_assert(kAttribAt < sizeof(SearchState));

// What a one-name search registers as its mask.
constexpr Fcb kOneName{};

void PutBytes(SearchState &state, size_t at, uint32_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) state[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetBytes(const SearchState &state, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(state[at + i])) << (8 * i);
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

void Give(std::string name, unsigned attrib, DosDateTime stamp, uint32_t size, Found &out) {
  out = {attrib, stamp.time, stamp.date, size, std::move(name)};
}

// The label, when the search asks for it and the disk has one.
bool FindLabel(const Listing &listing, const Drive &drive, bool fRoot, const Fcb &mask, unsigned attrib, Found &out) {
  const std::string &label = drive.Medium().label;
  if (!(attrib & _A_VOLID) || !fRoot || label.empty() || !MatchesMask(mask, ToFcb(LabelName(label)))) return false;
  Give(LabelName(label), _A_VOLID, listing.stamp, 0, out);
  return true;
}

// "." or "..", which a directory other than a root lists first.
bool FindDots(const Listing &listing, const char *dots, bool fRoot, const Fcb &mask, unsigned attrib, Found &out) {
  if (fRoot || !(attrib & _A_SUBDIR) || !MatchesMask(mask, DotFcb(dots))) return false;
  Give(dots, _A_SUBDIR, listing.stamp, 0, out);
  return true;
}

// The first entry from it on that matches.  Entries before the mask's
// first wildcard cannot match, nor can any after the names that begin as the
// mask does.
std::optional<Listing::Pos> FindEntry(const Listing &listing, Listing::Pos pos, const Fcb &mask, unsigned attrib) {
  size_t cFixed = 0;
  while (cFixed < mask.size() && mask[cFixed] != '?') ++cFixed;
  Fcb lowest;
  lowest.fill(std::numeric_limits<char>::min());
  std::copy_n(mask.begin(), cFixed, lowest.begin());
  if (pos != listing.End() && FcbLess()(listing.At(pos).fcb, lowest)) pos = listing.LowerBound(lowest);
  for (; pos != listing.End(); listing.Next(pos)) {
    const ListedSlot &slot = listing.At(pos);
    if (!std::equal(mask.begin(), mask.begin() + cFixed, slot.fcb.begin())) break;
    if ((slot.Attrib() & kHiddenKinds & ~attrib) == 0 && MatchesMask(mask, slot.fcb)) return pos;
  }
  return std::nullopt;
}

}  // namespace

uint32_t SearchTable::IdOf(const Where &where) {
  if (lastId_ < searched_.size() && searched_[lastId_] == where) return lastId_;
  if (auto it = ids_.find(where); it != ids_.end()) return lastId_ = it->second;
  if (searched_.size() >= kMaxSearches) {
    // Searches this old are given up.
    ids_.clear();
    searched_.clear();
  }
  uint32_t id = static_cast<uint32_t>(searched_.size());
  searched_.push_back(where);
  ids_[where] = id;
  return lastId_ = id;
}

int SearchTable::First(Pc &pc, const char *mask, unsigned attrib, SearchState &state, Found &out) {
  state.fill(0);
  if (int err = pc.faults.Take(WIN16_FAULT_QUERY)) return err;
  Target target;
  std::shared_ptr<const Listing> listing;
  if (int err = LocateMask(pc, mask, target, listing)) return err;
  if (target.path.parts.empty() || target.path.fTrailingSeparator) return DOSERR_NO_MORE_FILES;
  const Fcb pattern = ToFcb(target.path.parts.back());
  const bool fOneName = std::find(pattern.begin(), pattern.end(), '?') == pattern.end();
  Where where{target.drive->Index(), target.parentRel, fOneName ? kOneName : pattern, fOneName ? 0 : attrib & 0xFF};
  state[0] = kStateMark;
  state[kDriveAt] = static_cast<char>(where.nDrive);
  PutBytes(state, kSearchAt, IdOf(where), 4);
  state[kProgressAt] = kAtStart;
  if (fOneName) {
    std::memcpy(&state[kLastAt], pattern.data(), pattern.size());
    state[kAttribAt] = static_cast<char>(attrib & 0xFF);
  }
  return Continue(*target.drive, *listing, state, out);
}

int SearchTable::Next(Pc &pc, SearchState &state, Found &out) {
  if (state[0] != kStateMark) return DOSERR_NO_MORE_FILES;
  uint32_t id = GetBytes(state, kSearchAt, 4);
  Drive *drive = pc.DriveAt(static_cast<unsigned char>(state[kDriveAt]));
  if (id >= searched_.size() || !drive || searched_[id].nDrive != drive->Index()) return DOSERR_NO_MORE_FILES;
  // A search going on is looked at as a handle is.
  if (int err = pc.Access(*drive, false, true, true)) return err;
  std::shared_ptr<const Listing> listing;
  // A directory gone since the search began has no more files; one that
  // cannot be read is an error, not an empty directory.
  if (int err = ListDir(pc, *drive, searched_[id].rel, listing)) {
    return err == -ENOENT ? DOSERR_NO_MORE_FILES : DosErrorOfHost(err, true);
  }
  return Continue(*drive, *listing, state, out);
}

int SearchTable::Continue(Drive &drive, const Listing &listing, SearchState &state, Found &out) {
  const Where &where = searched_[GetBytes(state, kSearchAt, 4)];
  Fcb mask = where.mask;
  unsigned attrib = where.attrib;
  if (mask == kOneName) {
    std::memcpy(mask.data(), &state[kLastAt], mask.size());
    attrib = static_cast<unsigned char>(state[kAttribAt]);
  }
  const bool fRoot = where.rel.empty();
  const char progress = state[kProgressAt];
  auto reached = [&state](Progress progressNow) {
    state[kProgressAt] = progressNow;
    return 0;
  };
  if (progress < kPastLabel && FindLabel(listing, drive, fRoot, mask, attrib, out)) return reached(kPastLabel);
  // Asked for the label alone, DOS gives nothing else.
  if (attrib == _A_VOLID) return DOSERR_NO_MORE_FILES;
  if (progress < kPastDot && FindDots(listing, ".", fRoot, mask, attrib, out)) return reached(kPastDot);
  if (progress < kPastDotDot && FindDots(listing, "..", fRoot, mask, attrib, out)) return reached(kPastDotDot);
  Listing::Pos from = listing.Begin();
  if (progress == kPastEntry) {
    Fcb last;
    std::memcpy(last.data(), &state[kLastAt], last.size());
    from = listing.UpperBound(last);
  }
  std::optional<Listing::Pos> found = FindEntry(listing, from, mask, attrib);
  if (!found) return DOSERR_NO_MORE_FILES;
  Entry entry = listing.EntryAt(*found);
  std::memcpy(&state[kLastAt], entry.fcb.data(), entry.fcb.size());
  Give(std::move(entry.dosName), entry.attrib, entry.stamp, entry.size, out);
  return reached(kPastEntry);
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
