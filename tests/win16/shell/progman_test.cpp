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

#include "support/pc.h"
#include "win16.h"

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

class Progman : public ::testing::Test {
 protected:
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
  EXPECT_EQ(Profile("Item1", "Title", "C:\\WINDOWS\\TOOLSAND.GRP"), "Say \"hi\", (now) ] [deletegroup(Tools)]");
  EXPECT_EQ(Profile("Item1", "Icon", "C:\\WINDOWS\\TOOLSAND.GRP"), "C:\\APP\\A.ICO");
  EXPECT_EQ(Profile("Item1", "IconIndex", "C:\\WINDOWS\\TOOLSAND.GRP"), "3");
  EXPECT_EQ(Profile("Group", "Show", "C:\\WINDOWS\\SECOND.GRP"), "2");
  EXPECT_EQ(Profile("Item1", "Title", "C:\\WINDOWS\\SECOND.GRP"), " B ");

  // Started again, it reads the groups back: an item goes after the kept
  // ones, and a group of the same first letters gets a file of its own.
  hwndServer = Start();
  ASSERT_TRUE(Exec(hwndServer, "[creategroup(\"Tools, (and) [more] \"\"x\"\"\")][additem(C:\\APP\\C.EXE,C)]"));
  ASSERT_TRUE(Exec(hwndServer, "[creategroup(Tools and more)]"));
  Win16FlushProfiles();
  EXPECT_EQ(Profile("Group", "Items", "C:\\WINDOWS\\TOOLSAND.GRP"), "2");
  EXPECT_EQ(Profile("Item1", "Title", "C:\\WINDOWS\\TOOLSAND.GRP"), "Say \"hi\", (now) ] [deletegroup(Tools)]");
  EXPECT_EQ(Profile("Item2", "Command", "C:\\WINDOWS\\TOOLSAND.GRP"), "C:\\APP\\C.EXE");
  EXPECT_EQ(Profile("Groups", "Group3", "PROGMAN.INI"), "C:\\WINDOWS\\TOOLSAN1.GRP");

  ASSERT_TRUE(Exec(hwndServer, "[deletegroup(Second)]"));
  Win16FlushProfiles();
  EXPECT_EQ(Profile("Groups", "Group2", "PROGMAN.INI"), "");
  EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\SECOND.GRP"));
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

TEST_F(Progman, ExportsGroupsAsValidDesktopEntriesAndRemovesThem) {
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
    if (geteuid() != 0) GTEST_SKIP() << "desktop-file-validate is not installed";
    FAIL() << "desktop-file-validate is missing (scripts/test installs desktop-file-utils)";
  }
  InstallProgram("C:\\APP\\TOOL.EXE", false);
  pc.Write("C:\\APP\\README.TXT", "not a program");
  HWND hwndServer = Start();
  ASSERT_TRUE(Exec(hwndServer, "[creategroup(\"../x \"\"q\"\" ; %u $HOME \\ , ( ) [ ] \xE9t\xE9\")]"));
  ASSERT_TRUE(Exec(hwndServer, "[additem(C:\\APP\\TOOL.EXE,\"Tool; 100% \"\"sure\"\" \\n\",,0)]"));
  ASSERT_TRUE(Exec(hwndServer, "[additem(C:\\APP\\README.TXT,Readme,,0)]"));
  ASSERT_TRUE(Exec(hwndServer, "[additem(C:\\APP\\TOOL.EXE /S,\" Second\")]"));

  std::set<std::string> applications = Files("applications");
  std::set<std::string> directories = Files("directories");
  std::set<std::string> menus = Files("menus");
  ASSERT_EQ(applications.size(), 2u) << "the text file gets no entry";
  ASSERT_EQ(directories.size(), 1u);
  ASSERT_EQ(menus.size(), 1u);
  std::string id = menus.begin()->substr(0, menus.begin()->size() - 5);
  EXPECT_EQ(*directories.begin(), id + ".directory");
  EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos) << id;
  for (const std::string &name : applications) EXPECT_EQ(name.rfind(id + "-", 0), 0u) << name;

  fs::path desktop = fs::path(pc.Root()) / "desktop";
  for (const fs::path &file :
       {desktop / "applications" / (id + "-1.desktop"), desktop / "applications" / (id + "-3.desktop"),
        desktop / "directories" / (id + ".directory")}) {
    std::string output;
    EXPECT_TRUE(Validates(file, output)) << file << "\n" << output << Slurp(file);
  }
  std::string entry = Slurp(desktop / "applications" / (id + "-1.desktop"));
  std::string program = pc.Host("C:\\APP\\TOOL.EXE");
  EXPECT_NE(entry.find("\nName=Tool; 100% \"sure\" \\\\n\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=env FENDRAL_PC=" + pc.IniPath() + " " + program + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nPath=" + fs::path(program).parent_path().string() + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nTerminal=true\n"), std::string::npos);
  EXPECT_EQ(access(program.c_str(), X_OK), 0) << "the copied program can be run from its entry";
  EXPECT_NE(Slurp(desktop / "applications" / (id + "-3.desktop"))
                .find("\nExec=env FENDRAL_PC=" + pc.IniPath() + " " + program + " /S\n"),
            std::string::npos);
  EXPECT_NE(Slurp(desktop / "applications" / (id + "-3.desktop")).find("\nName=\\sSecond\n"), std::string::npos);
  EXPECT_NE(Slurp(desktop / "directories" / (id + ".directory"))
                .find("\nName=../x \"q\" ; %u $HOME \\\\ , ( ) [ ] \xC3\xA9t\xC3\xA9\n"),
            std::string::npos);
  std::string menu = Slurp(desktop / "menus" / (id + ".menu"));
  EXPECT_NE(menu.find("<Filename>" + id + "-1.desktop</Filename>"), std::string::npos) << menu;
  EXPECT_NE(menu.find("<Filename>" + id + "-3.desktop</Filename>"), std::string::npos) << menu;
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
