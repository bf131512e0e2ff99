// Programs of this system on a PC drive: finding and starting them.
#include "dos/programs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dos/pc.h"
#include "dos/resolve.h"
#include "win16/dos.h"

namespace win16::dos {
namespace {

constexpr char kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
// A program file larger than this is not copied.
constexpr size_t kMaxProgramBytes = size_t(256) << 20;
constexpr unsigned kCopyChunk = 1u << 15;

bool HasElfHeader(int fd) {
  char magic[sizeof kElfMagic] = {};
  size_t got = 0;
  return host::Read(fd, magic, sizeof magic, got) == 0 && IsProgramHeader(magic, got);
}

struct OpenProgram {
  ProgramFile names;
  host::UniqueFd file;
  host::UniqueFd dir;
};

// Opens the file of a DOS path and, with fProgram, makes sure that it is a
// program of this system that the host may run.
int Open(const char *dosPath, bool fProgram, OpenProgram &out) {
  Pc *pc = Pc::Get();
  if (pc == nullptr) return DOSERR_FILE_NOT_FOUND;
  Target target;
  if (int err = Locate(*pc, dosPath, false, target)) return err;
  if (!target.fExists) return DOSERR_FILE_NOT_FOUND;
  if (target.IsDir()) return DOSERR_ACCESS_DENIED;
  int rootFd = target.drive->RootFd();
  if (host::OpenBeneath(rootFd, target.Rel(), host::kOpenRead, 0, out.file) != 0 ||
      host::OpenBeneath(rootFd, target.parentRel, host::kOpenRead | host::kOpenDirectory, 0, out.dir) != 0)
    return DOSERR_FILE_NOT_FOUND;
  const std::string &root = target.drive->HostDir();
  out.names.hostDir = target.parentRel.empty() ? root : root + "/" + target.parentRel;
  out.names.hostPath = root + "/" + target.Rel();
  if (!fProgram) return 0;
  if (!HasElfHeader(out.file.Get())) return kNotAProgram;
  AddExecuteBits(out.file.Get());
  return 0;
}

std::string ProcPath(const host::UniqueFd &fd) { return "/proc/self/fd/" + std::to_string(fd.Get()); }

}  // namespace

bool IsProgramHeader(const char *head, size_t cbHead) {
  return cbHead >= sizeof kElfMagic && std::memcmp(head, kElfMagic, sizeof kElfMagic) == 0;
}

void AddExecuteBits(int fd) {
  host::FileStat st;
  if (host::Stat(fd, st) == 0 && (st.mode & 0111) == 0) host::ChmodFd(fd, st.mode | ((st.mode & 0444) >> 2));
}

void SplitCommandLine(const std::string &line, std::string &program, std::string &arguments) {
  size_t start = line.find_first_not_of(' ');
  size_t end = start == std::string::npos ? std::string::npos : line.find(' ', start);
  size_t rest = end == std::string::npos ? std::string::npos : line.find_first_not_of(' ', end);
  program = start == std::string::npos ? std::string() : line.substr(start, end - start);
  arguments = rest == std::string::npos ? std::string() : line.substr(rest);
}

int FindProgramFile(const char *dosPath, ProgramFile &out) {
  OpenProgram program;
  int err = Open(dosPath, true, program);
  if (err == 0) out = program.names;
  return err;
}

int FindHostFile(const char *dosPath, ProgramFile &out) {
  OpenProgram file;
  int err = Open(dosPath, false, file);
  if (err == 0) out = file.names;
  return err;
}

int StartProgramFile(const char *dosPath, const std::string &arguments) {
  OpenProgram program;
  if (int err = Open(dosPath, true, program)) return err;
  std::vector<std::string> argv{program.names.hostPath};
  if (!arguments.empty()) argv.push_back(arguments);
  std::vector<std::string> env;
  for (const std::string &entry : host::Environment()) {
    if (entry.compare(0, 11, "FENDRAL_PC=") != 0) env.push_back(entry);
  }
  env.push_back("FENDRAL_PC=" + Pc::Get()->iniPath);
  // The descriptors opened beneath the drive are what runs, so no link in
  // the drive leads the start elsewhere.
  int err = host::Spawn(ProcPath(program.file), argv, env, ProcPath(program.dir));
  return err == 0 ? 0 : err == -ENOENT ? DOSERR_FILE_NOT_FOUND : DOSERR_ACCESS_DENIED;
}

std::string HelpProgramSource() { return WIN16_HELP_PROGRAM; }

int ProvideHelpProgram(std::string &dosPath) {
  Pc *pc = Pc::Get();
  if (pc == nullptr) return DOSERR_FILE_NOT_FOUND;
  dosPath = pc->windowsDir;
  if (dosPath.empty() || dosPath.back() != '\\') dosPath += '\\';
  dosPath += kHelpProgramName;
  ProgramFile file;
  int err = FindProgramFile(dosPath.c_str(), file);
  if (err != DOSERR_FILE_NOT_FOUND) return err;
  int readErr = 0;
  std::string bytes = host::ReadHostFile(HelpProgramSource(), kMaxProgramBytes, readErr);
  if (readErr != 0 || bytes.empty()) return DOSERR_FILE_NOT_FOUND;
  int fh = Win16CreateReplacement(dosPath.c_str());
  if (fh < 0) return DOSERR_ACCESS_DENIED;
  for (size_t at = 0; at < bytes.size();) {
    unsigned cb = unsigned(std::min<size_t>(kCopyChunk, bytes.size() - at));
    if (_write(fh, bytes.data() + at, cb) != int(cb)) {
      _close(fh);
      return DOSERR_ACCESS_DENIED;
    }
    at += cb;
  }
  if (Win16CommitReplacement(fh, _A_NORMAL) != 0) {
    _close(fh);
    return DOSERR_ACCESS_DENIED;
  }
  return FindProgramFile(dosPath.c_str(), file);
}

}  // namespace win16::dos
