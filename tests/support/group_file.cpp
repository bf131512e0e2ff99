// Windows 3.1 group files from the public description: GROUPHEADER
// ("PMCC", wCheckSum, cbGroup, nCmdShow, rcNormal, ptMin, pName,
// wLogPixelsX/Y, bBitsPerPixel, bPlanes, wReserved, cItems, rgiItems),
// ITEMDATA (pt, iIcon, cbResource, cbANDPlane, cbXORPlane, pHeader,
// pANDPlane, pXORPlane, pName, pCommand, pIconPath), then at cbGroup the
// TAGDATA list (wID, wItem, cb, rgb) from 0x8000 "PMCC" to 0xFFFF.
#include "support/group_file.h"

namespace fendral::test {
namespace {

struct Out {
  std::string bytes;
  void W(uint16_t w) {
    bytes += char(w & 0xFF);
    bytes += char(w >> 8);
  }
  void At(size_t offset, uint16_t w) {
    bytes[offset] = char(w & 0xFF);
    bytes[offset + 1] = char(w >> 8);
  }
};

uint16_t In(std::string_view b, size_t offset) { return uint16_t(uint8_t(b[offset]) | (uint8_t(b[offset + 1]) << 8)); }

bool Str(std::string_view b, size_t limit, uint16_t offset, std::string &out) {
  if (offset == 0 || offset >= limit) return false;
  size_t end = offset;
  while (end < limit && b[end] != '\0') ++end;
  if (end == limit) return false;
  out = std::string(b.substr(offset, end - offset));
  return true;
}

}  // namespace

std::string WriteGroupFile(const GroupFile &group) {
  size_t cSlots = group.items.size() + (group.fEmptySlot ? 1 : 0);
  Out out;
  out.bytes = "PMCC";
  out.W(0);  // checksum, set last
  out.W(0);  // cbGroup, set later
  out.W(group.nCmdShow);
  for (int16_t v : {10, 10, 310, 210}) out.W(uint16_t(v));  // rcNormal
  out.W(5);                                                 // ptMin
  out.W(400);
  size_t pNameAt = out.bytes.size();
  out.W(0);
  out.W(96);  // wLogPixelsX, Y
  out.W(96);
  out.bytes += char(1);  // bBitsPerPixel
  out.bytes += char(1);  // bPlanes
  out.W(0);              // wReserved
  out.W(uint16_t(cSlots));
  size_t tableAt = out.bytes.size();
  for (size_t i = 0; i < cSlots; ++i) out.W(0);
  // Item records, one after another.
  std::vector<size_t> recordAt;
  for (size_t i = 0; i < group.items.size(); ++i) {
    size_t slot = group.fEmptySlot && i + 1 == group.items.size() ? i + 1 : i;
    recordAt.push_back(out.bytes.size());
    out.At(tableAt + 2 * slot, uint16_t(out.bytes.size()));
    out.bytes.append(24, '\0');
  }
  // Their icons: a 12-byte icon header, then the AND and the XOR masks.
  for (size_t i = 0; i < group.items.size(); ++i) {
    const GroupItem &item = group.items[i];
    size_t r = recordAt[i];
    out.At(r + 0, uint16_t(item.x));
    out.At(r + 2, uint16_t(item.y));
    out.At(r + 4, item.iconIndex);
    out.At(r + 6, uint16_t(12 + item.cbAnd + item.cbXor));
    out.At(r + 8, item.cbAnd);
    out.At(r + 10, item.cbXor);
    out.At(r + 12, uint16_t(out.bytes.size()));
    for (uint16_t v : {0, 0, 32, 32, 4}) out.W(v);
    out.bytes += char(1);
    out.bytes += char(1);
    out.At(r + 14, uint16_t(out.bytes.size()));
    out.bytes.append(item.cbAnd, char(0xFF));
    out.At(r + 16, uint16_t(out.bytes.size()));
    out.bytes.append(item.cbXor, char(0x55));
  }
  // The strings, the group's name last.
  auto put = [&out](size_t where, const std::string &text) {
    out.At(where, uint16_t(out.bytes.size()));
    out.bytes += text;
    out.bytes += '\0';
  };
  for (size_t i = 0; i < group.items.size(); ++i) {
    put(recordAt[i] + 18, group.items[i].title);
    put(recordAt[i] + 20, group.items[i].command);
    put(recordAt[i] + 22, group.items[i].iconPath);
  }
  put(pNameAt, group.name);
  if (out.bytes.size() % 2) out.bytes += '\0';
  out.At(6, uint16_t(out.bytes.size()));
  // Tags.
  out.W(0x8000);
  out.W(0xFFFF);
  out.W(10);
  out.bytes += "PMCC";
  for (size_t i = 0; i < group.items.size(); ++i) {
    uint16_t slot = uint16_t(group.fEmptySlot && i + 1 == group.items.size() ? i + 1 : i);
    const GroupItem &item = group.items[i];
    if (!item.workDir.empty()) {
      out.W(0x8101);
      out.W(slot);
      out.W(uint16_t(6 + item.workDir.size() + 1));
      out.bytes += item.workDir;
      out.bytes += '\0';
    }
    if (item.fMinimized) {
      out.W(0x8103);
      out.W(slot);
      out.W(6);
    }
  }
  out.W(0xFFFF);
  out.W(0xFFFF);
  out.W(0);
  if (out.bytes.size() % 2) out.bytes += '\0';
  // The words of the whole file add up to 0.
  uint16_t sum = 0;
  for (size_t i = 0; i < out.bytes.size(); i += 2) sum = uint16_t(sum + In(out.bytes, i));
  out.At(4, uint16_t(-sum));
  return out.bytes;
}

bool ReadGroupFile(std::string_view b, GroupFile &group, std::string &why) {
  group = GroupFile{};
  if (b.size() < 34 || b.substr(0, 4) != "PMCC") return why = "no PMCC header", false;
  if (b.size() % 2 != 0) return why = "odd size", false;
  uint16_t sum = 0;
  for (size_t i = 0; i < b.size(); i += 2) sum = uint16_t(sum + In(b, i));
  if (sum != 0) return why = "checksum", false;
  group.cbFile = b.size();
  group.cbGroup = In(b, 6);
  if (group.cbGroup > b.size()) return why = "cbGroup past the end", false;
  group.nCmdShow = In(b, 8);
  if (!Str(b, group.cbGroup, In(b, 22), group.name)) return why = "group name", false;
  if (In(b, 30) != 0) return why = "wReserved not 0", false;
  group.cSlots = In(b, 32);
  std::vector<int> itemOfSlot(group.cSlots, -1);
  for (uint16_t slot = 0; slot < group.cSlots; ++slot) {
    uint16_t r = In(b, 34 + 2 * size_t(slot));
    if (r == 0) continue;
    if (size_t(r) + 24 > group.cbGroup) return why = "item record past cbGroup", false;
    GroupItem item;
    item.x = int16_t(In(b, r));
    item.y = int16_t(In(b, r + 2));
    item.iconIndex = In(b, r + 4);
    item.cbAnd = In(b, r + 8);
    item.cbXor = In(b, r + 10);
    if (size_t(In(b, r + 14)) + item.cbAnd > group.cbGroup || size_t(In(b, r + 16)) + item.cbXor > group.cbGroup)
      return why = "icon past cbGroup", false;
    if (!Str(b, group.cbGroup, In(b, r + 18), item.title) || !Str(b, group.cbGroup, In(b, r + 20), item.command) ||
        !Str(b, group.cbGroup, In(b, r + 22), item.iconPath))
      return why = "item string", false;
    itemOfSlot[slot] = int(group.items.size());
    group.items.push_back(item);
  }
  size_t t = group.cbGroup;
  if (t + 10 > b.size() || In(b, t) != 0x8000 || b.substr(t + 6, 4) != "PMCC") return why = "no first tag", false;
  for (;;) {
    if (t + 6 > b.size()) return why = "tags run past the end", false;
    uint16_t id = In(b, t), slot = In(b, t + 2), cb = In(b, t + 4);
    if (id == 0xFFFF) break;
    if (cb < 6 || t + cb > b.size()) return why = "tag size", false;
    if (id != 0x8000) {
      if (slot >= itemOfSlot.size() || itemOfSlot[slot] < 0) return why = "tag of no item", false;
      GroupItem &item = group.items[size_t(itemOfSlot[slot])];
      if (id == 0x8101) item.workDir = std::string(b.substr(t + 6, cb - 7));
      if (id == 0x8103) item.fMinimized = true;
    }
    t += cb;
  }
  return true;
}

}  // namespace fendral::test
