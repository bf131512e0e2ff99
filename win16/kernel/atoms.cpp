// The global atom table.
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/ansi.h"
#include "win16/kernel.h"

namespace {

constexpr ATOM kFirstStringAtom = 0xC000;
// This gives 0x4000 slots, so the last slot maps to atom 0xFFFF and every string atom fits in 16
// bits.
constexpr size_t kMaxStringAtoms = 0x10000 - kFirstStringAtom;
constexpr size_t kMaxAtomName = 255;

struct AtomEntry {
  std::string name;
  unsigned refs = 0;  // 0: a free slot
};

// A slot in use has a nonzero refs and one key in bySlot; a released slot has refs 0, no key, and
// waits in freeSlots. Since the keys point into the entries' names, a name may change only while
// its key is out of the map.
struct AtomTable {
  // A deque keeps each name in place as the table grows.
  std::deque<AtomEntry> entries;  // slot = atom - kFirstStringAtom
  std::vector<size_t> freeSlots;
  // Keys view the entries' own names.
  std::unordered_map<std::string_view, size_t, win16::ansi::FoldedHash, win16::ansi::FoldedEqual> bySlot;
};

AtomTable &Table() {
  static AtomTable table;
  return table;
}

// An integer atom: MAKEINTATOM(n) or "#n" with n in 1..0xBFFF.  Returns
// true with the number (0 when it is out of range) when the name is one.
bool IntegerAtom(LPCSTR lpsz, ATOM *pAtom) {
  // This test must come first, because such a pointer is only a number and cannot be read as text.
  if (IS_INTRESOURCE(lpsz)) {
    WORD n = static_cast<WORD>(reinterpret_cast<uintptr_t>(lpsz));
    *pAtom = n < kFirstStringAtom ? n : 0;
    return true;
  }
  if (lpsz[0] != '#') {
    return false;
  }
  unsigned long n = 0;
  const char *p = lpsz + 1;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Once n reaches 0xC000 further digits are skipped but not added, so a long run of digits
    // cannot wrap round into the valid range. "#49152" therefore reports 0.
    if (n < kFirstStringAtom) {
      n = n * 10 + static_cast<unsigned long>(*p - '0');
    }
  }
  // A bare "#" or a name such as "#12ab" is an ordinary string name.
  if (*p != '\0' || p == lpsz + 1) {
    return false;
  }
  *pAtom = n < kFirstStringAtom ? static_cast<ATOM>(n) : 0;
  return true;
}

bool ValidName(LPCSTR lpsz) {
  size_t len = std::char_traits<char>::length(lpsz);
  return len != 0 && len <= kMaxAtomName;
}

AtomEntry *StringEntry(ATOM atom) {
  AtomTable &table = Table();
  if (atom < kFirstStringAtom || static_cast<size_t>(atom - kFirstStringAtom) >= table.entries.size()) {
    return nullptr;
  }
  AtomEntry &entry = table.entries[atom - kFirstStringAtom];
  return entry.refs != 0 ? &entry : nullptr;
}

}  // namespace

ATOM GlobalAddAtom(LPCSTR lpszString) {
  ATOM atom;
  if (lpszString == nullptr) {
    return 0;
  }
  if (IntegerAtom(lpszString, &atom)) {
    return atom;
  }
  if (!ValidName(lpszString)) {
    return 0;
  }
  AtomTable &table = Table();
  // The lookup ignores case, so adding "EDIT" after "Edit" counts another reference to the same
  // atom and keeps the first spelling.
  auto found = table.bySlot.find(std::string_view(lpszString));
  if (found != table.bySlot.end()) {
    ++table.entries[found->second].refs;
    return static_cast<ATOM>(kFirstStringAtom + found->second);
  }
  size_t slot;
  if (!table.freeSlots.empty()) {
    slot = table.freeSlots.back();
    table.freeSlots.pop_back();
  } else if (table.entries.size() < kMaxStringAtoms) {
    slot = table.entries.size();
    table.entries.emplace_back();
  } else {
    return 0;
  }
  AtomEntry &entry = table.entries[slot];
  entry.name = lpszString;
  entry.refs = 1;
  // The key must view entry.name, which lives as long as the slot is used, and not the caller's
  // string.
  table.bySlot.emplace(std::string_view(entry.name), slot);
  return static_cast<ATOM>(kFirstStringAtom + slot);
}

ATOM GlobalDeleteAtom(ATOM atom) {
  // Integer atoms have no table entry or count, so deleting one succeeds at once.
  if (atom != 0 && atom < kFirstStringAtom) {
    return 0;
  }
  AtomEntry *entry = StringEntry(atom);
  if (entry == nullptr) {
    return atom;
  }
  if (--entry->refs == 0) {
    AtomTable &table = Table();
    // The key goes before the name is cleared, as the lookup hashes and compares the very
    // characters it views.
    table.bySlot.erase(std::string_view(entry->name));
    entry->name.clear();
    table.freeSlots.push_back(static_cast<size_t>(atom - kFirstStringAtom));
  }
  return 0;
}

ATOM GlobalFindAtom(LPCSTR lpszString) {
  ATOM atom;
  if (lpszString == nullptr) {
    return 0;
  }
  if (IntegerAtom(lpszString, &atom)) {
    return atom;
  }
  // Empty or overlong names need no check here: they are never added, so the search yields 0.
  AtomTable &table = Table();
  auto found = table.bySlot.find(std::string_view(lpszString));
  return found != table.bySlot.end() ? static_cast<ATOM>(kFirstStringAtom + found->second) : 0;
}

UINT GlobalGetAtomName(ATOM atom, LPSTR lpszBuffer, int cbBuffer) {
  if (lpszBuffer == nullptr || cbBuffer <= 0) {
    return 0;
  }
  lpszBuffer[0] = '\0';
  if (atom == 0) {
    return 0;
  }
  if (atom < kFirstStringAtom) {
    return static_cast<UINT>(wnsprintf(lpszBuffer, cbBuffer, "#%u", atom));
  }
  AtomEntry *entry = StringEntry(atom);
  if (entry == nullptr) {
    return 0;
  }
  lstrcpyn(lpszBuffer, entry->name.c_str(), cbBuffer);
  // The length is that of the copy, which may have been cut to fit.
  return static_cast<UINT>(lstrlen(lpszBuffer));
}
