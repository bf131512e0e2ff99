// The Program Manager stand-in as a DDE client sees it, its files in the
// Windows directory and its entries on the desktop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/progman.h"
#include "support/group_file.h"
#include "support/pc.h"
#include "win16.h"
#include "win16/robot.h"

namespace fs = std::filesystem;

namespace {

struct Ack {
  HWND hwndFrom;
  WORD wLow;
  WORD wHigh;
};

std::vector<Ack> g_acks;
std::vector<HWND> g_terminates;

LRESULT ClientProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_DDE_ACK) {
    g_acks.push_back({HWND(wParam), LOWORD(lParam), HIWORD(lParam)});
    return 0;
  }
  if (uMsg == WM_DDE_TERMINATE) {
    g_terminates.push_back(HWND(wParam));
    return 0;
  }
  return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

std::string AtomName(ATOM atom) {
  char sz[64] = "";
  GlobalGetAtomName(atom, sz, sizeof sz);
  return sz;
}

std::string Slurp(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using fendral::test::GroupFile;
using fendral::test::GroupItem;
using fendral::test::ReadGroupFile;
using fendral::test::WriteGroupFile;
using win16::shell::StartProgman;

GroupItem Item(const std::string &title, const std::string &command) {
  GroupItem item;
  item.title = title;
  item.command = command;
  return item;
}

GroupFile NamedGroup(const std::string &name, std::vector<GroupItem> items) {
  GroupFile group;
  group.name = name;
  group.items = std::move(items);
  return group;
}

// A group file as Windows 3.0 wrote it: no tags, cbGroup the file's size,
// the checksum over it all.
std::string Windows30File(std::string bytes) {
  auto word = [&bytes](size_t at) { return unsigned(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
  bytes.resize(word(6));
  bytes[4] = bytes[5] = '\0';
  unsigned sum = 0;
  for (size_t at = 0; at < bytes.size(); at += 2) sum += word(at);
  bytes[4] = char((0x10000 - (sum & 0xFFFF)) & 0xFF);
  bytes[5] = char(((0x10000 - (sum & 0xFFFF)) >> 8) & 0xFF);
  return bytes;
}

// The PC of a test lies under a directory whose name is not ASCII, as a
// user's home may be.
struct UnderNonAsciiName {
  UnderNonAsciiName() {
    std::string pattern = (fs::temp_directory_path() / "fendral-j\xC3\xBCrgen-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      tempDir = pattern;
      setenv("TMPDIR", tempDir.c_str(), 1);
    }
  }
  ~UnderNonAsciiName() {
    std::error_code ec;
    fs::remove_all(tempDir, ec);
  }
  std::string tempDir;
};

class Progman : public ::testing::Test, private UnderNonAsciiName {
 protected:
  GroupFile Group(const std::string &dosPath) {
    GroupFile group;
    std::string why;
    EXPECT_TRUE(ReadGroupFile(pc.Read(dosPath), group, why)) << dosPath << ": " << why;
    return group;
  }

  void SetUp() override {
    pc.Load();
    Win16InitWindows();
    WNDCLASS wc{};
    wc.lpfnWndProc = ClientProc;
    wc.lpszClassName = "TestClient";
    ASSERT_NE(RegisterClass(&wc), 0);
    hwndClient = CreateWindow("TestClient", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(hwndClient, 0);
    g_acks.clear();
    g_terminates.clear();
  }

  void Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }

  // Broadcasts an initiate; the servers that answered.
  std::vector<HWND> Initiate(LPCSTR pszService, LPCSTR pszTopic) {
    ATOM aService = pszService ? GlobalAddAtom(pszService) : 0;
    ATOM aTopic = pszTopic ? GlobalAddAtom(pszTopic) : 0;
    g_acks.clear();
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, WPARAM(hwndClient), MAKELONG(aService, aTopic));
    std::vector<HWND> servers;
    for (const Ack &ack : g_acks) {
      EXPECT_EQ(lstrcmpi(AtomName(ack.wLow).c_str(), "PROGMAN"), 0);
      EXPECT_EQ(lstrcmpi(AtomName(ack.wHigh).c_str(), "PROGMAN"), 0);
      GlobalDeleteAtom(ack.wLow);
      GlobalDeleteAtom(ack.wHigh);
      servers.push_back(ack.hwndFrom);
    }
    if (aService) GlobalDeleteAtom(aService);
    if (aTopic) GlobalDeleteAtom(aTopic);
    g_acks.clear();
    return servers;
  }

  HWND Start() {
    EXPECT_GT(WinExec("PROGMAN", SW_SHOWNORMAL), 31u);
    std::vector<HWND> servers = Initiate("PROGMAN", "PROGMAN");
    EXPECT_EQ(servers.size(), 1u);
    return servers.empty() ? 0 : servers[0];
  }

  // Sends one execute; true for a positive acknowledgement.
  bool Exec(HWND hwndServer, const std::string &command) {
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(command.size() + 1));
    memcpy(GlobalLock(hBlock), command.c_str(), command.size() + 1);
    GlobalUnlock(hBlock);
    g_acks.clear();
    EXPECT_TRUE(PostMessage(hwndServer, WM_DDE_EXECUTE, WPARAM(hwndClient), MAKELONG(0, hBlock)));
    Pump();
    EXPECT_EQ(g_acks.size(), 1u) << command;
    bool fPositive = false;
    if (!g_acks.empty()) {
      EXPECT_EQ(g_acks[0].hwndFrom, hwndServer);
      EXPECT_EQ(g_acks[0].wHigh, hBlock) << "the command block comes back";
      fPositive = (g_acks[0].wLow & 0x8000) != 0;
    }
    GlobalFree(hBlock);
    return fPositive;
  }

  std::string Profile(LPCSTR pszSection, LPCSTR pszKey, LPCSTR pszFile) {
    char sz[1024];
    GetPrivateProfileString(pszSection, pszKey, "", sz, sizeof sz, pszFile);
    return sz;
  }

  std::set<std::string> Files(const std::string &sub) {
    std::set<std::string> names;
    fs::path dir = fs::path(pc.Root()) / "desktop" / sub;
    if (fs::exists(dir)) {
      for (const auto &entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    }
    return names;
  }

  // /bin/sh stands in for a program of this system: a host executable.
  void InstallProgram(const std::string &dosPath, bool fExecutable) {
    pc.Write(dosPath, Slurp("/bin/sh"));
    fs::permissions(pc.Host(dosPath), fExecutable ? fs::perms(0755) : fs::perms(0644));
  }

  fendral::test::TestPc pc;
  HWND hwndClient = 0;
};

TEST_F(Progman, AnswersInitiatesForProgmanAndTheWildcardOnly) {
  EXPECT_TRUE(Initiate("PROGMAN", "PROGMAN").empty()) << "not started yet";
  HWND hwndServer = Start();
  ASSERT_NE(hwndServer, 0);
  EXPECT_FALSE(IsWindowVisible(hwndServer));
  EXPECT_EQ(Initiate("progman", "Progman"), std::vector<HWND>{hwndServer});
  EXPECT_EQ(Initiate(nullptr, nullptr), std::vector<HWND>{hwndServer});
  EXPECT_TRUE(Initiate("PROGMAN", "Groups").empty());
  EXPECT_TRUE(Initiate("WINHELP", "PROGMAN").empty());
  EXPECT_GT(WinExec("progman.exe", SW_SHOWNORMAL), 31u) << "a second start finds the running one";
  EXPECT_EQ(Initiate("PROGMAN", "PROGMAN"), std::vector<HWND>{hwndServer});
  // A client brings the server up and disables it while it works.
  BringWindowToTop(hwndServer);
  ShowWindow(hwndServer, SW_RESTORE);
  EnableWindow(hwndServer, FALSE);
  EXPECT_TRUE(Exec(hwndServer, "[creategroup(G)]"));
  EnableWindow(hwndServer, TRUE);
  EXPECT_TRUE(Exec(hwndServer, "[exitprogman(1)]"));
  EXPECT_NE(GetActiveWindow(), hwndServer);
}

TEST_F(Progman, AcknowledgesEachCommandPositivelyOnlyWhenItParsesAndWorks) {
  HWND hwndServer = Start();
  struct Case {
    const char *pszCommand;
    bool fPositive;
  } cases[] = {
      {"[creategroup(Tools)]", true},
      {"  [ creategroup ( Tools ) ]  ", true},
      {"[showgroup(Tools,2)]", true},
      {"[showgroup(Tools,7)][showgroup(Tools,1)]", true},
      {"[additem(C:\\APP\\A.EXE,\"A\",,0)]", true},
      {"[additem(C:\\APP\\B.EXE)]", true},
      {"[bogus(Tools)]", false},
      {"creategroup(Tools)", false},
      {"[creategroup(\"Tools)]", false},
      {"[creategroup(\"To\"ols)]", false},
      {"[creategroup(To\"ols)]", false},
      {"[creategroup()]", false},
      {"[creategroup(Tools]", false},
      {"[creategroup(Tools)", false},
      {"[creategroup(\"\")]", false},
      {"[creategroup(\"a\nb\")]", false},
      {"[showgroup(Tools)]", false},
      {"[showgroup(Tools,9)]", false},
      {"[showgroup(Tools,two)]", false},
      {"[showgroup(Nowhere,2)]", false},
      {"[additem(C:\\APP\\A.EXE,\"A\",,x)]", false},
      {"[additem(C:\\APP\\A.EXE,A,B,0,1)]", false},
      {"[deletegroup(Nowhere)]", false},
      {"[exitprogman(yes)]", false},
      {"", false},
      {"[creategroup(Later)][bogus]", false},
  };
  for (const Case &c : cases) EXPECT_EQ(Exec(hwndServer, c.pszCommand), c.fPositive) << c.pszCommand;
  // A string that does not parse whole is not carried out in part.
  EXPECT_FALSE(Exec(hwndServer, "[deletegroup(Later)]"));
  EXPECT_TRUE(Exec(hwndServer, "[deletegroup(tools)]")) << "names compare without case";
  EXPECT_FALSE(Exec(hwndServer, "[additem(C:\\APP\\A.EXE)]")) << "no group to add to";
  EXPECT_TRUE(g_terminates.empty());
}

TEST_F(Progman, KeepsQuotedNamesAndTitlesAcrossARestart) {
  HWND hwndServer = Start();
  ASSERT_TRUE(Exec(hwndServer, "[creategroup(\"Tools, (and) [more] \"\"x\"\"\")]"));
  ASSERT_TRUE(
      Exec(hwndServer, "[additem(C:\\APP\\A.EXE,\"Say \"\"hi\"\", (now) ] [deletegroup(Tools)]\",C:\\APP\\A.ICO,3)]"));
  ASSERT_TRUE(Exec(hwndServer, "[creategroup(Second)][showgroup(Second,2)][additem(C:\\B.EXE,\" B \",,)]"));
  ASSERT_TRUE(Exec(hwndServer, "[exitprogman(1)]"));
  Pump();
  EXPECT_EQ(g_terminates, std::vector<HWND>{hwndServer}) << "the server ends the conversation";
  EXPECT_FALSE(IsWindow(hwndServer));
  Win16FlushProfiles();

  EXPECT_EQ(Profile("Groups", "Group1", "PROGMAN.INI"), "C:\\WINDOWS\\TOOLSAND.GRP");
  EXPECT_EQ(Profile("Groups", "Group2", "PROGMAN.INI"), "C:\\WINDOWS\\SECOND.GRP");
  EXPECT_EQ(Profile("Settings", "Order", "PROGMAN.INI"), "1 2");
  GroupFile tools = Group("C:\\WINDOWS\\TOOLSAND.GRP");
  EXPECT_EQ(tools.name, "Tools, (and) [more] \"x\"");
  ASSERT_EQ(tools.items.size(), 1u);
  EXPECT_EQ(tools.items[0].title, "Say \"hi\", (now) ] [deletegroup(Tools)]");
  EXPECT_EQ(tools.items[0].command, "C:\\APP\\A.EXE");
  EXPECT_EQ(tools.items[0].iconPath, "C:\\APP\\A.ICO");
  EXPECT_EQ(tools.items[0].iconIndex, 3);
  GroupFile second = Group("C:\\WINDOWS\\SECOND.GRP");
  EXPECT_EQ(second.nCmdShow, 2);
  ASSERT_EQ(second.items.size(), 1u);
  EXPECT_EQ(second.items[0].title, " B ");

  // Started again, it reads the groups back: an item goes after the kept
  // ones, and a group of the same first letters gets a file of its own.
  hwndServer = Start();
  ASSERT_TRUE(Exec(hwndServer, "[creategroup(\"Tools, (and) [more] \"\"x\"\"\")][additem(C:\\APP\\C.EXE,C)]"));
  ASSERT_TRUE(Exec(hwndServer, "[creategroup(Tools and more)]"));
  Win16FlushProfiles();
  tools = Group("C:\\WINDOWS\\TOOLSAND.GRP");
  ASSERT_EQ(tools.items.size(), 2u);
  EXPECT_EQ(tools.items[0].title, "Say \"hi\", (now) ] [deletegroup(Tools)]");
  EXPECT_EQ(tools.items[1].command, "C:\\APP\\C.EXE");
  EXPECT_NE(tools.items[0].x, tools.items[1].x) << "each icon has a place of its own";
  EXPECT_EQ(Profile("Groups", "Group3", "PROGMAN.INI"), "C:\\WINDOWS\\TOOLSAN1.GRP");

  ASSERT_TRUE(Exec(hwndServer, "[deletegroup(Second)]"));
  Win16FlushProfiles();
  EXPECT_EQ(Profile("Groups", "Group2", "PROGMAN.INI"), "");
  EXPECT_EQ(Profile("Settings", "Order", "PROGMAN.INI"), "1 3");
  EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\SECOND.GRP"));
}

// A Windows directory with groups of another Program Manager (written from
// the format's description, not by the stand-in): each is read, none is
// dropped or rewritten, and a new group joins them.
TEST_F(Progman, KeepsTheGroupsOfAnotherProgramManager) {
  GroupFile main = NamedGroup("Main", {Item("File Manager", "WINFILE.EXE"), Item("Control Panel", "CONTROL.EXE")});
  main.items[0].x = 10;
  main.items[0].y = 20;
  main.items[1].workDir = "C:\\WINDOWS";
  GroupFile accessories = NamedGroup("Accessories", {Item("Write", "WRITE.EXE"), Item("Clock", "CLOCK.EXE")});
  accessories.nCmdShow = 2;
  accessories.fEmptySlot = true;
  accessories.items[0].iconIndex = 1;
  accessories.items[0].fMinimized = true;
  accessories.items[1].x = -5;
  accessories.items[1].y = 300;
  const std::string mainBytes = WriteGroupFile(main);
  const std::string accessoriesBytes = WriteGroupFile(accessories);
  pc.Write("C:\\WINDOWS\\MAIN.GRP", mainBytes);
  pc.Write("C:\\WINDOWS\\ACCESSOR.GRP", accessoriesBytes);
  pc.Write("C:\\WINDOWS\\GAMES.GRP",
           Windows30File(WriteGroupFile(NamedGroup("Games", {Item("Solitaire", "SOL.EXE")}))));
  pc.Write("C:\\WINDOWS\\PROGMAN.INI",
           "[Settings]\r\nOrder= 2 1 9\r\n[Groups]\r\nGroup1=C:\\WINDOWS\\MAIN.GRP\r\n"
           "Group2=C:\\WINDOWS\\ACCESSOR.GRP\r\nGroup9=C:\\WINDOWS\\GAMES.GRP\r\n");
  HWND hwndServer = Start();
  EXPECT_TRUE(Exec(hwndServer, "[showgroup(Games,1)]")) << "a file of Windows 3.0, without tags";
  ASSERT_FALSE(Exec(hwndServer, "[creategroup(Main)][creategroup(Nowhere)][deletegroup(Main)][bogus]"));
  // The stand-in knows both: it finds them by name and shows one.
  EXPECT_TRUE(Exec(hwndServer, "[showgroup(accessories,1)][showgroup(Accessories,2)][creategroup(main)]"));
  ASSERT_TRUE(Exec(hwndServer, "[creategroup(Fendral)][additem(C:\\FENDRAL\\UPDATE.EXE,Update,,0)]"));
  Win16FlushProfiles();
  EXPECT_EQ(Profile("Groups", "Group3", "PROGMAN.INI"), "C:\\WINDOWS\\FENDRAL.GRP");
  EXPECT_EQ(Profile("Settings", "Order", "PROGMAN.INI"), "2 1 9 3");
  EXPECT_EQ(pc.Read("C:\\WINDOWS\\MAIN.GRP"), mainBytes) << "a group it did not change is not rewritten";

  // What it wrote back of a group it changed keeps everything the group had.
  GroupFile read = Group("C:\\WINDOWS\\ACCESSOR.GRP");
  EXPECT_EQ(read.name, "Accessories");
  EXPECT_EQ(read.nCmdShow, 2);
  ASSERT_EQ(read.items.size(), 2u);
  EXPECT_EQ(read.items[0].title, "Write");
  EXPECT_EQ(read.items[0].iconIndex, 1);
  EXPECT_TRUE(read.items[0].fMinimized);
  EXPECT_EQ(read.items[0].cbAnd, 128u) << "the icon as it was";
  EXPECT_EQ(read.items[1].command, "CLOCK.EXE");
  EXPECT_EQ(read.items[1].x, -5);
  EXPECT_EQ(read.items[1].y, 300);

  // Deleting its own group leaves the others and their places in Order=.
  ASSERT_TRUE(Exec(hwndServer, "[deletegroup(Fendral)]"));
  Win16FlushProfiles();
  EXPECT_EQ(Profile("Settings", "Order", "PROGMAN.INI"), "2 1 9");
  EXPECT_TRUE(pc.Exists("C:\\WINDOWS\\MAIN.GRP"));
}

// A group file that is not sound is refused with a message and kept as it
// is, and its key and file name stay taken.
TEST_F(Progman, RefusesADamagedGroupFileAndKeepsIt) {
  std::string damaged = WriteGroupFile(NamedGroup("Fendral", {Item("Update", "UPDATE.EXE")}));
  damaged[damaged.size() / 2] ^= 0x20;
  const struct {
    const char *what;
    std::string bytes;
    const char *pszWhy;
  } cases[] = {
      {"a damaged checksum", damaged, "its checksum does not match its contents"},
      {"a file of another program", "[Group]\r\nName=\"Fendral\"\r\n", "it is not a group file"},
      {"a file cut short", WriteGroupFile(NamedGroup("Fendral", {})).substr(0, 40),
       "it is shorter than its header says"},
  };
  for (const auto &c : cases) {
    pc.Write("C:\\WINDOWS\\FENDRAL.GRP", c.bytes);
    pc.Write("C:\\WINDOWS\\PROGMAN.INI", "[Groups]\r\nGroup1=C:\\WINDOWS\\FENDRAL.GRP\r\n");
    win16::Robot robot;
    win16::RobotBox box;
    robot.Run(
        [&](HINSTANCE) {
          StartProgman();
          HWND hwndServer = Initiate("PROGMAN", "PROGMAN").at(0);
          bool fOk = Exec(hwndServer, "[creategroup(Fendral)][additem(C:\\FENDRAL\\UPDATE.EXE,Update)]");
          Exec(hwndServer, "[exitprogman(1)]");
          return fOk ? 1 : 0;
        },
        [&](win16::Robot &r) {
          box = r.ExpectMessageBox();
          box.Answer(IDOK);
          r.ExpectEnd();
        });
    ASSERT_FALSE(robot.Failed()) << c.what << ": " << robot.Failure();
    EXPECT_EQ(box.caption, "Program Manager") << c.what;
    EXPECT_EQ(box.text, std::string("The group file C:\\WINDOWS\\FENDRAL.GRP is left as it is: ") + c.pszWhy + ".")
        << c.what;
    Win16FlushProfiles();
    EXPECT_EQ(pc.Read("C:\\WINDOWS\\FENDRAL.GRP"), c.bytes) << c.what;
    EXPECT_EQ(Profile("Groups", "Group1", "PROGMAN.INI"), "C:\\WINDOWS\\FENDRAL.GRP") << c.what;
    EXPECT_EQ(Profile("Groups", "Group2", "PROGMAN.INI"), "C:\\WINDOWS\\FENDRAL1.GRP") << c.what;
    EXPECT_EQ(Group("C:\\WINDOWS\\FENDRAL1.GRP").items.size(), 1u) << c.what;
    pc.Write("C:\\WINDOWS\\PROGMAN.INI", "");
    fs::remove(pc.Host("C:\\WINDOWS\\FENDRAL1.GRP"));
  }
}

// The desktop's own checker, which scripts/test installs.
bool Validates(const fs::path &file, std::string &output) {
  std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  return pclose(pipe) == 0;
}

// The value of a key of a desktop entry, as written.
std::string Field(const std::string &entry, const std::string &key) {
  size_t at = entry.find("\n" + key + "=");
  if (at == std::string::npos) return "(none)";
  at += key.size() + 2;
  return entry.substr(at, entry.find('\n', at) - at);
}

// A value of the entry as the text of a string value: back-slashes doubled.
std::string Escaped(std::string text) {
  for (size_t at = 0; (at = text.find('\\', at)) != std::string::npos; at += 2) text.insert(at, 1, '\\');
  return text;
}

TEST_F(Progman, ExportsEveryItemAsAValidDesktopEntryAndRemovesThem) {
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
    if (geteuid() != 0) GTEST_SKIP() << "desktop-file-validate is not installed";
    FAIL() << "desktop-file-validate is missing (scripts/test installs desktop-file-utils)";
  }
  InstallProgram("C:\\APP\\TOOL.EXE", false);
  pc.Write("C:\\APP\\README.TXT", "not a program");
  pc.Write("C:\\APP\\APP.HLP", "@topic 1 Contents\n");
  HWND hwndServer = Start();
  ASSERT_TRUE(Exec(hwndServer, "[creategroup(\"../x \"\"q\"\" ; %u $HOME \\ , ( ) [ ] \xE9t\xE9\")]"));
  ASSERT_TRUE(Exec(hwndServer, "[additem(C:\\APP\\TOOL.EXE,\"Tool; 100% \"\"sure\"\" \\n\",,0)]"));
  ASSERT_TRUE(Exec(hwndServer, "[additem(C:\\APP\\README.TXT,Readme,,0)]"));
  ASSERT_TRUE(Exec(hwndServer, "[additem(C:\\APP\\TOOL.EXE /S \xE9,\" Second\")]"));
  ASSERT_TRUE(Exec(hwndServer, "[additem(C:\\APP\\APP.HLP,Help,,0)]"));
  ASSERT_TRUE(Exec(hwndServer, "[additem(C:\\APP\\NONE.EXE,Gone,,0)]"));

  std::set<std::string> applications = Files("applications");
  std::set<std::string> directories = Files("directories");
  std::set<std::string> menus = Files("menus");
  ASSERT_EQ(applications.size(), 4u) << "every item but the missing one";
  ASSERT_EQ(directories.size(), 1u);
  ASSERT_EQ(menus.size(), 1u);
  std::string id = menus.begin()->substr(0, menus.begin()->size() - 5);
  EXPECT_EQ(*directories.begin(), id + ".directory");
  EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos) << id;
  for (const std::string &name : applications) EXPECT_EQ(name.rfind(id + "-", 0), 0u) << name;

  fs::path desktop = fs::path(pc.Root()) / "desktop";
  for (const std::string &name : applications) {
    std::string output;
    EXPECT_TRUE(Validates(desktop / "applications" / name, output)) << name << "\n" << output;
  }
  std::string output;
  EXPECT_TRUE(Validates(desktop / "directories" / (id + ".directory"), output)) << output;

  // The host's paths stand as the host's bytes (the PC lies under a name
  // that is not ASCII); the Windows texts are converted to UTF-8.
  auto entry = [&](int n) { return Slurp(desktop / "applications" / (id + "-" + std::to_string(n) + ".desktop")); };
  std::string program = pc.Host("C:\\APP\\TOOL.EXE");
  std::string dir = fs::path(program).parent_path().string();
  ASSERT_NE(program.find("j\xC3\xBCrgen"), std::string::npos) << program;
  const struct {
    int n;
    const char *pszKey;
    std::string value;
  } fields[] = {
      {1, "Name", "Tool; 100% \"sure\" \\\\n"},
      {1, "Exec", "env -C " + dir + " FENDRAL_PC=" + pc.IniPath() + " " + program},
      {1, "Path", dir},
      {1, "Terminal", "true"},
      {1, "Icon", "utilities-terminal"},
      {1, "X-Fendral-Command", "C:\\\\APP\\\\TOOL.EXE"},
      {2, "Name", "Readme"},
      {2, "Exec", "xdg-open " + pc.Host("C:\\APP\\README.TXT")},
      {2, "Terminal", "false"},
      {2, "Icon", "text-x-generic"},
      {3, "Name", "\\sSecond"},
      {3, "Exec", "env -C " + dir + " FENDRAL_PC=" + pc.IniPath() + " " + program + " \"/S \xC3\xA9\""},
      {4, "Icon", "help-browser"},
      {4, "Terminal", "true"},
      {4, "X-Fendral-Command", "C:\\\\WINDOWS\\\\WINHELP.EXE C:\\\\APP\\\\APP.HLP"},
      {4, "Exec",
       Escaped("env -C " + dir + " FENDRAL_PC=" + pc.IniPath() + " " + pc.Host("C:\\WINDOWS\\WINHELP.EXE") +
               " \"C:\\\\APP\\\\APP.HLP\"")},
  };
  for (const auto &f : fields) EXPECT_EQ(Field(entry(f.n), f.pszKey), f.value) << f.n << " " << f.pszKey;
  EXPECT_EQ(access(program.c_str(), X_OK), 0) << "the copied program can be run from its entry";
  EXPECT_EQ(access(pc.Host("C:\\WINDOWS\\WINHELP.EXE").c_str(), X_OK), 0) << "the help program is on the PC";
  EXPECT_EQ(Field(Slurp(desktop / "directories" / (id + ".directory")), "Name"),
            "../x \"q\" ; %u $HOME \\\\ , ( ) [ ] \xC3\xA9t\xC3\xA9");
  std::string menu = Slurp(desktop / "menus" / (id + ".menu"));
  for (const std::string &name : applications)
    EXPECT_NE(menu.find("<Filename>" + name + "</Filename>"), std::string::npos) << menu;
  EXPECT_NE(menu.find("<Directory>" + id + ".directory</Directory>"), std::string::npos) << menu;

  // creategroup writes the group's files again; a second group stands apart.
  fs::remove(desktop / "applications" / (id + "-1.desktop"));
  ASSERT_TRUE(
      Exec(hwndServer, "[creategroup(\"../x \"\"q\"\" ; %u $HOME \\ , ( ) [ ] \xE9t\xE9\")][creategroup(Other)]"));
  EXPECT_EQ(Files("applications"), applications);
  EXPECT_EQ(Files("menus").size(), 2u);
  ASSERT_TRUE(Exec(hwndServer, "[deletegroup(\"../X \"\"Q\"\" ; %U $HOME \\ , ( ) [ ] \xC9T\xC9\")]"));
  EXPECT_TRUE(Files("applications").empty());
  EXPECT_EQ(Files("directories").size(), 1u);
  EXPECT_EQ(Files("menus").size(), 1u);
  EXPECT_EQ(Files("menus").count(id + ".menu"), 0u);
}

// A document opens with the program win.ini associates with its extension
// when that program is one of this PC's, else with the desktop's opener;
// names in the code page's upper half read as themselves.
TEST_F(Progman, OpensDocumentsThroughTheirAssociation) {
  InstallProgram("C:\\WINDOWS\\NOTE.EXE", true);
  pc.Write("C:\\DOCS\\README.TXT", "read me");
  pc.Write("C:\\DOCS\\PLAN.WRI", "a plan");
  pc.Write("C:\\WINDOWS\\WIN.INI", "[Extensions]\r\ntxt=note.exe ^.txt\r\nwri=write.exe ^.wri\r\n");
  HWND hwndServer = Start();
  ASSERT_TRUE(Exec(hwndServer, "[creategroup(\"\xC4rger \x96 \x80 caf\xE9\")]"));
  ASSERT_TRUE(
      Exec(hwndServer, "[additem(C:\\DOCS\\README.TXT,\"\x93Read\x94 me\",,0)][additem(C:\\DOCS\\PLAN.WRI,Plan)]"));
  std::set<std::string> menus = Files("menus");
  ASSERT_EQ(menus.size(), 1u);
  std::string id = menus.begin()->substr(0, menus.begin()->size() - 5);
  fs::path desktop = fs::path(pc.Root()) / "desktop";
  EXPECT_EQ(Field(Slurp(desktop / "directories" / (id + ".directory")), "Name"),
            "\xC3\x84rger \xE2\x80\x93 \xE2\x82\xAC caf\xC3\xA9");
  std::string readme = Slurp(desktop / "applications" / (id + "-1.desktop"));
  EXPECT_EQ(Field(readme, "Name"), "\xE2\x80\x9CRead\xE2\x80\x9D me");
  EXPECT_EQ(Field(readme, "X-Fendral-Command"), "C:\\\\WINDOWS\\\\NOTE.EXE C:\\\\DOCS\\\\README.TXT");
  EXPECT_EQ(Field(readme, "Terminal"), "true");
  EXPECT_EQ(Field(readme, "Icon"), "text-x-generic");
  EXPECT_EQ(Field(readme, "Path"), pc.Host("C:\\DOCS"));
  std::string plan = Slurp(desktop / "applications" / (id + "-2.desktop"));
  EXPECT_EQ(Field(plan, "Exec"), "xdg-open " + pc.Host("C:\\DOCS\\PLAN.WRI")) << "WRITE.EXE is not on the PC";
  EXPECT_EQ(Field(plan, "Icon"), "x-office-document");
}

// Beside a menus directory of the usual name, the links that desktops of
// the gnome- and kde- prefixes (and $XDG_MENU_PREFIX's) merge, gone with
// the last group.
TEST(ProgmanMenus, LinksTheMergedMenusOfOtherPrefixesWhileAGroupIsThere) {
  fendral::test::TestPc pc;
  pc.System("applications", "desktop/applications")
      .System("directories", "desktop/directories")
      .System("menus", "desktop/menus/applications-merged");
  setenv("XDG_MENU_PREFIX", "lxde-", 1);
  pc.Load();
  Win16InitWindows();
  ASSERT_GT(WinExec("PROGMAN", SW_SHOWNORMAL), 31u);
  HWND hwndServer = FindWindow("Progman", nullptr);
  ASSERT_NE(hwndServer, 0);
  auto send = [&](const char *pszCommand) {
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(strlen(pszCommand) + 1));
    memcpy(GlobalLock(hBlock), pszCommand, strlen(pszCommand) + 1);
    GlobalUnlock(hBlock);
    SendMessage(hwndServer, WM_DDE_EXECUTE, 0, MAKELONG(0, hBlock));
  };
  fs::path menus = fs::path(pc.Root()) / "desktop" / "menus";
  send("[creategroup(One)][creategroup(Two)]");
  for (const char *pszLink : {"gnome-applications-merged", "kde-applications-merged", "lxde-applications-merged"}) {
    ASSERT_TRUE(fs::is_symlink(menus / pszLink)) << pszLink;
    EXPECT_EQ(fs::read_symlink(menus / pszLink), "applications-merged");
  }
  send("[deletegroup(One)]");
  EXPECT_TRUE(fs::is_symlink(menus / "gnome-applications-merged")) << "a group is left";
  send("[deletegroup(Two)]");
  EXPECT_TRUE(fs::is_empty(menus / "applications-merged"));
  for (const char *pszLink : {"gnome-applications-merged", "kde-applications-merged", "lxde-applications-merged"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(menus / pszLink))) << pszLink;
}

// Waits up to five seconds for a host file to appear with some content.
std::string AwaitFile(const std::string &path) {
  for (int i = 0; i < 500; ++i) {
    std::string text = Slurp(path);
    if (!text.empty() && text.back() == '\n') return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

TEST_F(Progman, WinExecStartsAProgramOfADriveInItsDirectoryOnThisPc) {
  InstallProgram("C:\\TOOLS\\SHELL.EXE", false);
  // The shell reads its script from the current directory, which is the
  // program's: it says where it runs and which PC it is on.
  pc.Write("C:\\TOOLS\\RUN.SH", "pwd > out.tmp; echo \"$FENDRAL_PC\" >> out.tmp; mv out.tmp OUT.TXT\n");
  EXPECT_GT(WinExec("C:\\TOOLS\\SHELL.EXE RUN.SH", SW_SHOWNORMAL), 31u);
  std::string out = AwaitFile(pc.Host("C:\\TOOLS\\OUT.TXT"));
  EXPECT_EQ(out, fs::canonical(pc.Host("C:\\TOOLS")).string() + "\n" + pc.IniPath() + "\n");

  // A bare name is searched for as OpenFile searches it.
  _chdir("C:\\TOOLS");
  fs::remove(pc.Host("C:\\TOOLS\\OUT.TXT"));
  EXPECT_GT(WinExec("shell.exe RUN.SH", SW_SHOWNORMAL), 31u);
  EXPECT_FALSE(AwaitFile(pc.Host("C:\\TOOLS\\OUT.TXT")).empty());

  EXPECT_EQ(WinExec("C:\\TOOLS\\NONE.EXE", SW_SHOWNORMAL), 2u);
  EXPECT_EQ(WinExec("C:\\NODIR\\NONE.EXE", SW_SHOWNORMAL), 2u);
  EXPECT_EQ(WinExec("C:\\TOOLS\\RUN.SH", SW_SHOWNORMAL), 11u) << "not a program of this system";
  EXPECT_EQ(WinExec("   ", SW_SHOWNORMAL), 2u);
}

}  // namespace
