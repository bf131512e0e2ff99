// send.h - send, the writer of transfer sets on this PC: the parts of a run.
//
// A run gathers the files of the PATHs (gather.cpp), makes each member's
// content (members.cpp), and lays the members out over the disks
// (layout.cpp), which come from a drive or a folder of folders, or are only
// counted for a dry run (disks.cpp).  The terminal side, progress and the
// Ctrl+C flag, is console.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace send {

struct Options {
  std::vector<std::string> paths;     // DOS paths on this PC
  std::vector<std::string> excludes;  // exclusion entries
  char drive = 'A';                   // --to
  std::string disksDir;               // --disks: disks as folders DIR/1, DIR/2, ...
  uint64_t diskSize = 0;              // --disk-size; 0: the disk's free space
  bool fCompress = false;
  bool fSync = false;
  bool fSubdirs = false;
  bool fDryRun = false;
};

// Exit statuses.
constexpr int kExitAllSent = 0;
constexpr int kExitNotAllSent = 1;  // files left out, a member changed while read
constexpr int kExitFailed = 2;      // bad input, a disk that could not be written
constexpr int kExitInterrupted = 130;

// Parses the command line; false (with the message told) when it is wrong.
// fHelp is set for --help.
bool ParseOptions(int argc, char **argv, Options &options, bool &fHelp);
extern const char kHelpText[];

// A file to send.
struct SourceFile {
  std::string dosPath;  // C:\DATA\SUB\X.TXT
  std::string key;      // \DATA\SUB\X.TXT: its path on the disks
  uint32_t size = 0;
  unsigned date = 0;
  unsigned time = 0;
  unsigned attrib = 0;  // _A_RDONLY, _A_HIDDEN, _A_SYSTEM, _A_ARCH
};

// A file or directory that cannot be sent, and why (one of kNotSentReasons).
struct NotSent {
  std::string path;
  int reason;
};
enum NotSentReason { kNotDosName, kControlName, kSamePath, kReasonCount };

struct Gathered {
  std::vector<SourceFile> files;
  std::vector<SourceFile> excluded;  // not sent, but listed in the run ledger
  std::vector<NotSent> notSent;
};

// Collects the files of the PATHs; false (told) when a PATH does not exist.
bool Gather(const Options &options, Gathered &out);
// True when an exclusion entry matches the file's full DOS path, as the
// synchronize pass of update matches its run ledger's entries.
bool IsExcluded(const std::vector<std::string> &excludes, const std::string &dosPath);

// The text of the run ledger \FENDRAL.TMP\SYNC.DB.
std::string RunLedgerText(const Options &options, const Gathered &gathered);

// A member's bytes, read once from the start.
class Content {
 public:
  virtual ~Content() = default;
  // Up to size bytes into buf; 0 at the end, -1 (errno) on a read error.
  virtual long Read(char *buf, unsigned size) = 0;
  virtual bool Compressed() const = 0;
  // Once read to the end: whether the file's size, date or time differed
  // from what was gathered, or from its bytes as read.
  virtual bool ChangedWhileRead() const = 0;
};

// The content of a file as a member: compressed when asked and smaller, and
// always when its plain bytes would read as a compressed member.  Null (with
// errno) when the file cannot be opened or read.
std::unique_ptr<Content> MemberContent(const SourceFile &file, bool fCompress, uint64_t &cbStored);
// The content of a text made here (the run ledger).
std::unique_ptr<Content> TextContent(std::string text);

// Run totals for the summary and the progress line.
struct Totals {
  uint64_t files = 0;
  uint64_t filesDone = 0;
  uint64_t bytes = 0;      // of the sources
  uint64_t bytesDone = 0;  // of the sources
  uint64_t compressedMembers = 0;
  uint64_t compressedBytes = 0;  // their size on the disks
  uint64_t splitMembers = 0;
  int disks = 0;
  std::vector<std::string> changed;  // members that changed while read
};

// Writes the whole set; the exit status.
int Run(const Options &options);

}  // namespace send
