// Fuzz target for what a transfer disk brings, through update's own calls.
// The input is, separated by NULs: the control file, the extension of its
// name, the run ledger SYNC.DB, the update ledger fendral.db, and paths
// (one a line) to ask the exclusions about.  The PC (a removable A: holding
// the disk with a few members, C: with the program's directory, D: the To
// drive) is made once; per input the files are written anew and D:'s tree
// is made again.
//
// Checked: the probe finds the control file and reads its number as a disk
// number; NEXTDISK is heeded; the split table holds the first keys of
// "split.file" that an 80-character key list holds, with their disk numbers;
// dropping the first record removes one key of its name from the control
// file; the synchronize pass (the user answering every question) never
// deletes a file that SYNC.DB lists, nor SYNC.DB itself; the ledger and
// exclusion calls take any text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "answering_user.h"
#include "app/shell.h"
#include "engine/engine.h"
#include "kernel/profile_file.h"
#include "resources/resources.h"
#include "scratch_pc.h"
#include "sync/sync.h"
#include "transfer/transfer.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

std::string_view TakeUntilNul(std::string_view *rest) {
  size_t nul = rest->find('\0');
  std::string_view part = rest->substr(0, nul);
  *rest = nul == std::string_view::npos ? std::string_view() : rest->substr(nul + 1);
  return part;
}

// The disk number the text starts with, as a transfer disk counts them.
WORD ExpectedDiskNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<uint64_t>(value * 10 + uint64_t(text[i] - '0'), 1u << 31);
  if (negative && value != 0) return 0;
  return value > 0xFFFF ? 0 : WORD(value);
}

// A name extension of up to three characters DOS allows, from input bytes.
std::string Extension(std::string_view bytes) {
  static constexpr char kChars[] = "0123456789012345678901234567890123456789AZ_-~";
  std::string ext;
  for (size_t i = 0; i < bytes.size() && i < 3; ++i)
    ext += kChars[static_cast<unsigned char>(bytes[i]) % (sizeof kChars - 1)];
  return ext;
}

std::string HostText(const ScratchPc &pc, const std::string &rel) {
  std::string text;
  if (FILE *f = std::fopen(pc.Host(rel).c_str(), "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    std::fclose(f);
  }
  return text;
}

// The split records the control file's text should give.
void CheckSplitTable(const std::string &controlText) {
  win16::ProfileFile control;
  control.Parse(controlText);
  std::vector<std::string> keys;
  control.ForEachKey("split.file", [&keys](std::string_view key) { keys.emplace_back(key); });
  size_t used = 0;
  for (int i = 0; i < 2; ++i) {
    const SplitRecord &record = SplitTable[i];
    Check(std::memchr(record.szName, '\0', sizeof record.szName) != nullptr);
    bool fits = size_t(i) < keys.size() && used + keys[size_t(i)].size() + 2 <= 80;
    if (!fits) {
      Check(record.szName[0] == '\0' && record.nStartDisk == 0 && record.nNextDisk == 0);
      used = 80;
      continue;
    }
    const std::string &key = keys[size_t(i)];
    used += key.size() + 1;
    Check(key == record.szName);
    std::string value(control.Find("split.file", key)->substr(0, PATH_SIZE - 1));
    size_t blank = value.find(' ');
    Check(record.nStartDisk == ExpectedDiskNumber(value));
    Check(record.nNextDisk ==
          (blank == std::string::npos ? 0 : ExpectedDiskNumber(std::string_view(value).substr(blank + 1))));
    Check(FindSplitRecord((std::string("A:") + key).c_str(), FALSE) >= 1);
  }
}

int CountKey(const std::string &text, const std::string &key) {
  win16::ProfileFile control;
  control.Parse(text);
  int count = 0;
  control.ForEachKey("split.file", [&](std::string_view k) { count += win16::ansi::FoldedEqual()(k, key); });
  return count;
}

// The files of the To drive, the ledger among them; SYNC.DB lists some.
const char *const kToFiles[] = {"d/ROOT.TXT",       "d/DATA/A.TXT", "d/DATA/OLD.TXT", "d/DATA/SUB/B.DAT",
                                "d/DATA/SUB/C.BAK", "d/DOCS/X.DOC", "d/DOCS/README"};

void MakeToDrive(const ScratchPc &pc, std::string_view runLedger) {
  // The drive's own directory stays: the drive holds it open.
  for (const auto &entry : std::filesystem::directory_iterator(pc.Host("d"))) {
    pc.Remove("d/" + entry.path().filename().string());
  }
  for (const char *file : kToFiles) {
    std::string rel = file;
    pc.MkDir(rel.substr(0, rel.rfind('/')));
    pc.Write(rel, "x");
  }
  pc.MkDir("d/FENDRAL.TMP");
  pc.Write("d/FENDRAL.TMP/SYNC.DB", runLedger);
}

// The synchronize pass over the To drive D: as the run starts it (the user
// answers every question), then the files that SYNC.DB lists are checked.
void SynchronizeToDrive(const ScratchPc &pc, std::string_view runLedger) {
  HWND hDlg = CreateDialog(hInstUpdate, "UPDATE", 0, RESTORE);
  SendDlgItemMessage(hDlg, IDC_TOLIST, CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "D:");
  hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", hDlg, DISPLAYREST);
  fAbort = FALSE;
  SynchronizePass(hDlg);
  DestroyWindow(hwndProgress);
  hwndProgress = 0;
  DestroyWindow(hDlg);

  Check(HostText(pc, "d/FENDRAL.TMP/SYNC.DB") == runLedger);
  win16::ProfileFile ledger;
  ledger.Parse(runLedger);
  for (const char *file : kToFiles) {
    std::string dos = std::string(file).substr(1);
    for (char &ch : dos) ch = ch == '/' ? '\\' : ch;
    size_t cut = dos.rfind('\\');
    std::optional<std::string_view> value = ledger.Find(dos.substr(0, cut), dos.substr(cut + 1));
    if (value && !value->empty()) {
      struct find_t ft;
      Check(_dos_findfirst(("D:" + dos).c_str(), ATTR_FILES, &ft) == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ScratchPc &pc = []() -> ScratchPc & {
    ScratchPc &made = ScratchPc::Make("A = removable, slots/a\nC = fixed, c\nD = fixed, d\n",
                                      {"c/WINDOWS", "c/FENDRAL", "d", "disks/1/DATA/SUB"},
                                      "windows = C:\\WINDOWS\ncwd = C:\\FENDRAL\n");
    made.Insert("a", "disks/1");
    made.Write("disks/1/DATA/A.TXT", "member a");
    made.Write("disks/1/DATA/SUB/B.DAT", "member b");
    made.Write("disks/1/BIG.DAT", "first piece");
    hInstUpdate = Win16CreateInstance(&UpdateModule);
    lstrcpyn(szAppDir, "C:\\FENDRAL", sizeof szAppDir);
    lstrcpyn(szIniPath, "C:\\FENDRAL\\fendral.ini", sizeof szIniPath);
    lstrcpyn(szLedgerPath, "C:\\FENDRAL\\fendral.db", sizeof szLedgerPath);
    lstrcpyn(szRunDbPath, "D:\\FENDRAL.TMP\\SYNC.DB", sizeof szRunDbPath);
    return made;
  }();
  static AnsweringUser user([] {});
  static std::string controlRel;

  std::string_view rest(reinterpret_cast<const char *>(data), size);
  const std::string controlText(TakeUntilNul(&rest));
  const std::string ext = Extension(TakeUntilNul(&rest));
  const std::string runLedger(TakeUntilNul(&rest));
  const std::string updateLedger(TakeUntilNul(&rest));

  if (!controlRel.empty()) pc.Remove(controlRel);
  const std::string controlName = std::string(CONTROL_NAME) + (ext.empty() ? "" : "." + ext);
  controlRel = "disks/1/" + controlName;
  pc.Write(controlRel, controlText);
  pc.Write("c/FENDRAL/fendral.db", updateLedger);
  MakeToDrive(pc, runLedger);
  fAbort = FALSE;

  // The probe and the disk number.
  char szName[NAME_SIZE];
  Check(FindControlFile('A', szName) && controlName == szName);
  nDisk = ProbeDiskNumber('A');
  Check(nDisk == ExpectedDiskNumber(ext) && nDisk == DiskNumberOfName(szName));
  Check(ParseDiskNumber(controlText.c_str()) == ExpectedDiskNumber(controlText.c_str()));

  // NEXTDISK, when the control file has its canonical name.
  char szPath[PATH_SIZE];
  ControlFilePath('A', nDisk, szPath, sizeof szPath);
  if (std::string("A:\\") + controlName == szPath) {
    win16::ProfileFile control;
    control.Parse(controlText);
    std::optional<std::string_view> next = control.Find("disk.set", "NEXTDISK");
    Check(HasNextDisk('A') == (next && next->substr(0, PATH_SIZE - 1) == "YES"));
  }

  // The split table, and the first record dropped.
  Check(LoadSplitTable('A') == 1);
  CheckSplitTable(controlText);
  SplitRecord second = SplitTable[1];
  std::string first = SplitTable[0].szName;
  int before = first.empty() ? 0 : CountKey(controlText, first);
  DropFirstSplitRecord('A');
  Check(std::memcmp(&SplitTable[0], &second, sizeof second) == 0 && SplitTable[1].szName[0] == '\0');
  const std::string dropped = HostText(pc, controlRel);
  if (!first.empty()) Check(CountKey(dropped, first) == before - 1);
  Check(LoadSplitTable('A') == 1);
  CheckSplitTable(dropped);

  // The ledgers and the exclusions.
  for (const char *member : {"D:\\DATA\\A.TXT", "D:\\DATA\\SUB\\B.DAT", "D:\\ROOT.TXT", "D:\\DOCS\\README"}) {
    LedgerChanged(member);
    IsSyncExcluded(member);
  }
  for (int line = 0; line < 4 && !rest.empty(); ++line) {
    size_t eol = rest.find('\n');
    std::string path(rest.substr(0, std::min<size_t>(eol, PATH_SIZE - 1)));
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    IsSyncExcluded(path.c_str());
    LedgerChanged(path.c_str());
  }
  user.Reset();
  SynchronizeToDrive(pc, runLedger);
  Win16FlushProfiles();
  return 0;
}
