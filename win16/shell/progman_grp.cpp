// Windows 3.1 group files, read and written byte by byte (little-endian
// words, offsets from the start of the file).
#include "shell/progman_grp.h"

#include <cstdint>

namespace win16::shell {
namespace {

constexpr char kIdentifier[] = "PMCC";
constexpr size_t kHeaderBytes = 34;  // up to rgiItems
constexpr size_t kItemBytes = 24;    // ITEMDATA
constexpr size_t kTagBytes = 6;      // wID, wItem, cb
constexpr uint16_t kTagFirst = 0x8000;
constexpr uint16_t kTagDirectory = 0x8101;
constexpr uint16_t kTagHotkey = 0x8102;
constexpr uint16_t kTagMinimized = 0x8103;
constexpr uint16_t kTagLast = 0xFFFF;
constexpr uint16_t kNoItem = 0xFFFF;

// The icon of an item the stand-in adds: 32 by 32, one plane of one bit;
// the header is the icon resource's (hot spot, size, bytes a row, planes,
// bits a pixel).
constexpr uint16_t kIconHeaderBytes = 12;
constexpr int kIconSide = 32;
constexpr int kIconRowBytes = kIconSide / 8;

uint16_t Word(std::string_view bytes, size_t at) {
  return uint16_t(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

void PutWord(std::string &bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void AppendWord(std::string &bytes, uint16_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>(value >> 8));
}

// The sum of the file's words, a last odd byte counting as a word of its own.
uint16_t WordSum(std::string_view bytes) {
  uint32_t sum = 0;
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) sum += Word(bytes, at);
  if (bytes.size() % 2 != 0) sum += static_cast<unsigned char>(bytes.back());
  return uint16_t(sum);
}

// A NUL-terminated string at an offset inside the first cb bytes.
bool ReadString(std::string_view bytes, size_t cb, uint16_t at, std::string &out) {
  if (at == 0 || at >= cb) return false;
  size_t end = bytes.substr(0, cb).find('\0', at);
  if (end == std::string_view::npos) return false;
  out.assign(bytes.substr(at, end - at));
  return true;
}

bool ReadRange(std::string_view bytes, size_t cb, uint16_t at, uint16_t count, std::string &out) {
  if (count == 0) {
    out.clear();
    return true;
  }
  if (at == 0 || size_t(at) + count > cb) return false;
  out.assign(bytes.substr(at, count));
  return true;
}

bool ReadItem(std::string_view bytes, size_t cb, uint16_t at, ProgmanItem &item) {
  if (size_t(at) + kItemBytes > cb) return false;
  item.x = int16_t(Word(bytes, at));
  item.y = int16_t(Word(bytes, at + 2));
  item.iconIndex = Word(bytes, at + 4);
  item.image.cbResource = Word(bytes, at + 6);
  uint16_t cbAnd = Word(bytes, at + 8);
  uint16_t cbXor = Word(bytes, at + 10);
  uint16_t pHeader = Word(bytes, at + 12);
  return ReadRange(bytes, cb, pHeader, pHeader == 0 ? 0 : kIconHeaderBytes, item.image.header) &&
         ReadRange(bytes, cb, Word(bytes, at + 14), cbAnd, item.image.andPlane) &&
         ReadRange(bytes, cb, Word(bytes, at + 16), cbXor, item.image.xorPlane) &&
         ReadString(bytes, cb, Word(bytes, at + 18), item.title) &&
         ReadString(bytes, cb, Word(bytes, at + 20), item.command) &&
         ReadString(bytes, cb, Word(bytes, at + 22), item.icon);
}

// The tags after cbGroup, when there are any: each names an item by its
// place in the item table.
bool ReadTags(std::string_view bytes, size_t cb, const std::vector<int> &itemOfSlot, ProgmanGroup &group) {
  if (bytes.size() < cb + kTagBytes) return true;
  size_t at = cb;
  if (Word(bytes, at) != kTagFirst) return true;  // not tags of this format: left alone
  while (at + kTagBytes <= bytes.size()) {
    uint16_t wId = Word(bytes, at);
    uint16_t wItem = Word(bytes, at + 2);
    uint16_t cbTag = Word(bytes, at + 4);
    if (wId == kTagLast) return true;
    if (cbTag < kTagBytes || at + cbTag > bytes.size()) return false;
    std::string_view data = bytes.substr(at + kTagBytes, cbTag - kTagBytes);
    at += cbTag;
    // A tag of the group, or of an item that is not there, is not kept.
    if (wId == kTagFirst || wItem >= itemOfSlot.size() || itemOfSlot[wItem] < 0) continue;
    ProgmanItem &item = group.items[size_t(itemOfSlot[wItem])];
    if (wId == kTagDirectory) {
      item.directory.assign(data.substr(0, data.find('\0')));
    } else if (wId == kTagHotkey && data.size() >= 2) {
      item.hotkey = Word(data, 0);
    } else if (wId == kTagMinimized) {
      item.fMinimized = true;
    } else {
      item.otherTags.push_back({wId, std::string(data)});
    }
  }
  return true;
}

}  // namespace

// A frame with the bar of a window's caption.
ProgmanIcon StandInIcon() {
  ProgmanIcon icon;
  icon.header.assign(kIconHeaderBytes, '\0');
  PutWord(icon.header, 4, kIconSide);
  PutWord(icon.header, 6, kIconSide);
  PutWord(icon.header, 8, kIconRowBytes);
  icon.header[10] = 1;
  icon.header[11] = 1;
  icon.andPlane.assign(kIconRowBytes * kIconSide, '\0');
  icon.xorPlane.assign(kIconRowBytes * kIconSide, '\0');
  for (int row = 2; row < kIconSide - 2; ++row) {
    for (int col = 2; col < kIconSide - 2; ++col) {
      bool fInk = row == 2 || row == kIconSide - 3 || col == 2 || col == kIconSide - 3 || row < 8;
      if (fInk) icon.xorPlane[size_t(row * kIconRowBytes + col / 8)] |= static_cast<char>(0x80 >> (col % 8));
    }
  }
  icon.cbResource = uint16_t(icon.header.size() + icon.andPlane.size() + icon.xorPlane.size());
  return icon;
}

namespace {

uint16_t AppendString(std::string &bytes, const std::string &text) {
  auto at = uint16_t(bytes.size());
  bytes += text;
  bytes.push_back('\0');
  return at;
}

uint16_t AppendData(std::string &bytes, const std::string &data) {
  auto at = uint16_t(data.empty() ? 0 : bytes.size());
  bytes += data;
  return at;
}

void AppendTag(std::string &bytes, uint16_t wId, uint16_t wItem, std::string_view data) {
  AppendWord(bytes, wId);
  AppendWord(bytes, wItem);
  AppendWord(bytes, uint16_t(kTagBytes + data.size()));
  bytes.append(data);
}

}  // namespace

bool ParseGroupFile(std::string_view bytes, ProgmanGroup &group, std::string &error) {
  if (bytes.size() < kHeaderBytes || bytes.substr(0, 4) != kIdentifier) {
    error = "it is not a group file";
    return false;
  }
  size_t cb = Word(bytes, 6);
  if (cb < kHeaderBytes || cb > bytes.size()) {
    error = "it is shorter than its header says";
    return false;
  }
  // The checksum makes the words of the whole file add up to 0; a writer
  // that leaves the tags out of it makes those of the first cbGroup bytes.
  if (WordSum(bytes) != 0 && WordSum(bytes.substr(0, cb)) != 0) {
    error = "its checksum does not match its contents";
    return false;
  }
  ProgmanGroup read;
  read.show = Word(bytes, 8);
  for (int i = 0; i < 4; ++i) read.rcNormal[i] = int16_t(Word(bytes, 10 + 2 * size_t(i)));
  read.ptMin[0] = int16_t(Word(bytes, 18));
  read.ptMin[1] = int16_t(Word(bytes, 20));
  read.logPixelsX = Word(bytes, 24);
  read.logPixelsY = Word(bytes, 26);
  read.bitsPerPixel = uint8_t(bytes[28]);
  read.planes = uint8_t(bytes[29]);
  size_t cSlots = Word(bytes, 32);
  std::vector<int> itemOfSlot(cSlots, -1);
  bool fSound = kHeaderBytes + 2 * cSlots <= cb && ReadString(bytes, cb, Word(bytes, 22), read.name);
  for (size_t slot = 0; fSound && slot < cSlots; ++slot) {
    uint16_t at = Word(bytes, kHeaderBytes + 2 * slot);
    if (at == 0) continue;  // an empty place in the table
    ProgmanItem item;
    fSound = ReadItem(bytes, cb, at, item);
    itemOfSlot[slot] = int(read.items.size());
    read.items.push_back(std::move(item));
  }
  if (!fSound || !ReadTags(bytes, cb, itemOfSlot, read)) {
    error = "its tables point outside it";
    return false;
  }
  read.key = group.key;
  read.file = group.file;
  group = std::move(read);
  return true;
}

std::string FormatGroupFile(const ProgmanGroup &group) {
  std::string bytes(kHeaderBytes + 2 * group.items.size(), '\0');
  bytes.replace(0, 4, kIdentifier);
  PutWord(bytes, 8, uint16_t(group.show));
  for (int i = 0; i < 4; ++i) PutWord(bytes, 10 + 2 * size_t(i), uint16_t(group.rcNormal[i]));
  PutWord(bytes, 18, uint16_t(group.ptMin[0]));
  PutWord(bytes, 20, uint16_t(group.ptMin[1]));
  PutWord(bytes, 22, AppendString(bytes, group.name));
  PutWord(bytes, 24, group.logPixelsX);
  PutWord(bytes, 26, group.logPixelsY);
  bytes[28] = static_cast<char>(group.bitsPerPixel);
  bytes[29] = static_cast<char>(group.planes);
  PutWord(bytes, 32, uint16_t(group.items.size()));
  for (size_t i = 0; i < group.items.size(); ++i) {
    const ProgmanItem &item = group.items[i];
    const ProgmanIcon &icon = item.image;
    if (bytes.size() % 2 != 0) bytes.push_back('\0');
    size_t at = bytes.size();
    if (at + kItemBytes > kMaxGroupFileBytes) return {};
    PutWord(bytes, kHeaderBytes + 2 * i, uint16_t(at));
    bytes.append(kItemBytes, '\0');
    PutWord(bytes, at, uint16_t(item.x));
    PutWord(bytes, at + 2, uint16_t(item.y));
    PutWord(bytes, at + 4, uint16_t(item.iconIndex));
    PutWord(bytes, at + 6, icon.cbResource);
    PutWord(bytes, at + 8, uint16_t(icon.andPlane.size()));
    PutWord(bytes, at + 10, uint16_t(icon.xorPlane.size()));
    PutWord(bytes, at + 18, AppendString(bytes, item.title));
    PutWord(bytes, at + 20, AppendString(bytes, item.command));
    PutWord(bytes, at + 22, AppendString(bytes, item.icon));
    PutWord(bytes, at + 12, AppendData(bytes, icon.header));
    PutWord(bytes, at + 14, AppendData(bytes, icon.andPlane));
    PutWord(bytes, at + 16, AppendData(bytes, icon.xorPlane));
    if (bytes.size() > kMaxGroupFileBytes) return {};
  }
  if (bytes.size() % 2 != 0) bytes.push_back('\0');
  PutWord(bytes, 6, uint16_t(bytes.size()));
  AppendTag(bytes, kTagFirst, kNoItem, kIdentifier);
  for (size_t i = 0; i < group.items.size(); ++i) {
    const ProgmanItem &item = group.items[i];
    auto wItem = uint16_t(i);
    if (!item.directory.empty()) AppendTag(bytes, kTagDirectory, wItem, item.directory + std::string(1, '\0'));
    if (item.hotkey != 0) {
      std::string key;
      AppendWord(key, item.hotkey);
      AppendTag(bytes, kTagHotkey, wItem, key);
    }
    if (item.fMinimized) AppendTag(bytes, kTagMinimized, wItem, {});
    for (const ProgmanTag &tag : item.otherTags) AppendTag(bytes, tag.wId, wItem, tag.data);
  }
  // The last tag ends the list: no item, no size.
  AppendWord(bytes, kTagLast);
  AppendWord(bytes, kNoItem);
  AppendWord(bytes, 0);
  if (bytes.size() % 2 != 0) bytes.push_back('\0');
  PutWord(bytes, 4, uint16_t(0x10000 - WordSum(bytes)));
  return bytes;
}

}  // namespace win16::shell
