#include "dos/find.h"

#include <cstring>

#include "dos/pc.h"
#include "dos/resolve.h"
#include "dos/times.h"

namespace win16::dos {
namespace {

constexpr char kStateMark = 'W';
constexpr unsigned kHiddenKinds = _A_HIDDEN | _A_SYSTEM | _A_SUBDIR;

Found FoundOf(const std::string &name, unsigned attrib, DosDateTime stamp, uint32_t size) {
  return {attrib, stamp.time, stamp.date, size, name};
}

// The label as DOS shows it: its first 8 characters, a dot and the rest.
std::string LabelName(const std::string &label) {
  std::string name;
  for (char c : label.substr(0, 11)) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.size() > 8) name.insert(8, ".");
  return name;
}

void Put32(char *at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t Get32(const char *at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
  return value;
}

}  // namespace

int SearchTable::First(Pc &pc, const char *mask, unsigned attrib, SearchState &state, Found &out) {
  state.fill(0);
  if (int err = pc.faults.Take(WIN16_FAULT_QUERY)) return err;
  Target target;
  if (int err = LocateMask(pc, mask, target)) return err;
  if (target.path.parts.empty() || target.path.fTrailingSeparator) return DOSERR_NO_MORE_FILES;
  Fcb fcbMask = ToFcb(target.path.parts.back());
  std::shared_ptr<const Listing> listing;
  if (int err = ListDir(pc, *target.drive, target.parentRel, listing)) return DosErrorOfHost(err, true);

  std::vector<Found> matches;
  bool fRoot = target.path.parts.size() == 1;
  const std::string &label = target.drive->Medium().label;
  if ((attrib & _A_VOLID) && fRoot && !label.empty() && MatchesMask(fcbMask, ToFcb(LabelName(label))))
    matches.push_back(FoundOf(LabelName(label), _A_VOLID, listing->stamp, 0));
  if (attrib != _A_VOLID) {
    if (!fRoot && (attrib & _A_SUBDIR)) {
      for (const char *dot : {".", ".."}) {
        Fcb fcb;
        fcb.fill(' ');
        std::memcpy(fcb.data(), dot, std::strlen(dot));
        if (MatchesMask(fcbMask, fcb)) matches.push_back(FoundOf(dot, _A_SUBDIR, listing->stamp, 0));
      }
    }
    for (const Entry &entry : listing->entries) {
      if ((entry.attrib & kHiddenKinds & ~attrib) != 0 || !MatchesMask(fcbMask, entry.fcb)) continue;
      matches.push_back(FoundOf(entry.dosName, entry.attrib, entry.stamp, entry.size));
    }
  }
  if (matches.empty()) return DOSERR_NO_MORE_FILES;

  size_t slot = nextSlot_;
  nextSlot_ = (nextSlot_ + 1) % kMaxSearches;
  searches_[slot].serial = ++serial_;
  searches_[slot].matches = std::move(matches);
  state[0] = kStateMark;
  state[1] = static_cast<char>(slot);
  Put32(&state[2], serial_);
  Put32(&state[6], 0);
  return Next(state, out);
}

int SearchTable::Next(SearchState &state, Found &out) {
  if (state[0] != kStateMark) return DOSERR_NO_MORE_FILES;
  size_t slot = static_cast<unsigned char>(state[1]);
  if (slot >= kMaxSearches || searches_[slot].serial != Get32(&state[2])) return DOSERR_NO_MORE_FILES;
  const auto &matches = searches_[slot].matches;
  uint32_t position = Get32(&state[6]);
  if (position >= matches.size()) return DOSERR_NO_MORE_FILES;
  out = matches[position];
  Put32(&state[6], position + 1);
  return 0;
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

}  // namespace

unsigned _dos_findfirst(const char *mask, unsigned attrib, struct find_t *fileinfo) {
  Pc *pc = Pc::Get();
  if (!pc) return FailDos(DOSERR_INVALID_DRIVE);
  if (!fileinfo) return FailDos(DOSERR_INVALID_DATA);
  SearchState state;
  Found found;
  int err = pc->searches.First(*pc, mask, attrib, state, found);
  std::memcpy(fileinfo->reserved, state.data(), state.size());
  if (err) return FailDos(err);
  FillFindT(found, fileinfo);
  return 0;
}

unsigned _dos_findnext(struct find_t *fileinfo) {
  Pc *pc = Pc::Get();
  if (!pc) return FailDos(DOSERR_INVALID_DRIVE);
  if (!fileinfo) return FailDos(DOSERR_INVALID_DATA);
  SearchState state;
  std::memcpy(state.data(), fileinfo->reserved, state.size());
  Found found;
  int err = pc->searches.Next(state, found);
  std::memcpy(fileinfo->reserved, state.data(), state.size());
  if (err) return FailDos(err);
  FillFindT(found, fileinfo);
  return 0;
}
