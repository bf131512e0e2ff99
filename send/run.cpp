// run.cpp - a run of send: the members laid out over the disks.
//
// Members go onto the disk in turn.  One that does not fit the room left is
// split: its first piece fills the disk, and the rest goes on on the next
// disks, each piece under the member's path.  So a disk holds at most the end
// of one member (its first split record) and the start of another (its
// second), as update's reader of split records counts them; a disk in the
// middle of a long member holds one piece and one record.
#include <win16.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <vector>

#include "console.h"
#include "disks.h"
#include "send.h"

namespace send {
namespace {

constexpr unsigned kChunk = 262144;
constexpr unsigned kSignatureSize = 10;  // a compressed member's first piece holds its signature whole

uint64_t RoundUp(uint64_t bytes, uint32_t cluster) { return (bytes + cluster - 1) / cluster * cluster; }

struct Record {
  std::string key;
  int start;
  int next;
};

// The member being laid out: its content, and bytes read but not yet written.
struct Member {
  SourceFile file;
  std::unique_ptr<Content> content;
  std::vector<char> &buffer;  // kChunk bytes, the run's
  size_t pendingAt = 0;
  size_t pendingLen = 0;
  bool fEnd = false;
  bool fReadError = false;
  int readErrno = 0;

  // Makes bytes pending unless the content is at its end; false once it is.
  bool Fill() {
    if (pendingLen > 0) return true;
    if (fEnd) return false;
    long count = content->Read(buffer.data(), kChunk);
    if (count < 0) {
      fReadError = true;
      readErrno = errno;
      fEnd = true;
      return false;
    }
    pendingAt = 0;
    pendingLen = static_cast<size_t>(count);
    fEnd = count == 0;
    return count > 0;
  }
};

class Layout {
 public:
  Layout(const Options &options, Disks &disks, Totals &totals, Progress &progress)
      : options_(options), disks_(disks), totals_(totals), progress_(progress) {}

  // Puts one member on the disks; false when the run must stop.
  bool Place(Member &member) {
    const std::string &key = member.file.key;
    bool fFirst = true;
    int start = 0;
    for (;;) {
      if (Interrupted()) return false;
      if (disk_ == 0 && !NextDisk()) return false;
      uint64_t dirCost = DirectoryCost(key);
      uint64_t avail = room_.bytes > dirCost ? (room_.bytes - dirCost) / room_.cluster * room_.cluster : 0;
      uint64_t least = fFirst && member.content->Compressed() ? kSignatureSize : 1;
      if (avail < least && (!fFirst || member.Fill())) {
        if (fFirst && diskUsed_) {
          if (!FinishDisk(false) || !NextDisk()) return false;
        } else if (!disks_.Again(disk_, room_, "the disk in " + std::string(1, room_.drive) +
                                                  ": is too small for " + key)) {
          return false;
        }
        continue;
      }
      if (fFirst) start = disk_;
      uint64_t written = 0;
      if (!WritePiece(member, avail, written)) return false;
      room_.bytes -= std::min(room_.bytes, dirCost + RoundUp(written, room_.cluster));
      diskUsed_ = true;
      bool fMore = member.Fill();
      if (member.fReadError) return true;
      if (fFirst && fMore && written < least) {
        // The disk filled up before the piece had its first bytes: the
        // member starts on the next disk instead.
        DropPiece();
        if (!FinishDisk(false) || !NextDisk()) return false;
        continue;
      }
      if (!KeepPiece(member.file)) return false;
      if (start != disk_ || fMore) records_.push_back({key, start, fMore ? disk_ + 1 : 0});
      if (options_.fDryRun)
        std::printf("%s: %s %llu bytes%s%s\n", disks_.Name(disk_).c_str(), key.c_str(),
                    static_cast<unsigned long long>(written), start != disk_ ? ", continued" : "",
                    fMore ? ", goes on on the next disk" : "");
      if (!fMore) return true;
      if (fFirst) ++totals_.splitMembers;
      fFirst = false;
      progress_.Say(key + ": split, goes on on disk " + std::to_string(disk_ + 1));
      if (!FinishDisk(false) || !NextDisk()) return false;
    }
  }

  // The last disk: no next disk.
  bool Finish() { return disk_ == 0 || FinishDisk(true); }

  void Abandon() {
    disks_.Abandon();
    if (piece_ != -1) DropPiece();
  }

  int Disk() const { return disk_; }
  bool DiskBegun() const { return fBegun_; }
  int DisksDone() const { return disksDone_; }

 private:
  bool NextDisk() {
    ++disk_;
    progress_.Clear();  // a question for the disk may come
    fBegun_ = disks_.Begin(disk_, room_);
    progress_.Update(disk_, true);
    if (!fBegun_) return false;
    dirs_.clear();
    records_.clear();
    diskUsed_ = false;
    return true;
  }

  bool FinishDisk(bool fLast) {
    if (!PutPiecesInPlace()) return false;
    std::string text;
    if (!fLast) text += "[disk.set]\r\nNEXTDISK=YES\r\n";
    if (!records_.empty()) {
      text += "[split.file]\r\n";
      for (const Record &record : records_)
        text += record.key + "=" + std::to_string(record.start) + " " + std::to_string(record.next) + "\r\n";
    }
    if (!disks_.Finish(disk_, text)) return false;
    fBegun_ = false;
    ++disksDone_;
    totals_.disks = disksDone_;
    if (disks_.Writes()) progress_.Say(disks_.Name(disk_) + ": written");
    return true;
  }

  // The clusters of the directories on the member's way that the disk does
  // not have yet.
  uint64_t DirectoryCost(const std::string &key) const {
    uint64_t cost = 0;
    for (size_t at = key.find('\\', 1); at != std::string::npos; at = key.find('\\', at + 1)) {
      if (!dirs_.count(key.substr(0, at))) cost += room_.cluster;
    }
    return cost;
  }

  bool MakeDirectories(const std::string &key) {
    for (size_t at = key.find('\\', 1); at != std::string::npos; at = key.find('\\', at + 1)) {
      std::string dir = key.substr(0, at);
      if (dirs_.count(dir)) continue;
      if (disks_.Writes() && _mkdir((std::string(1, room_.drive) + ":" + dir).c_str()) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "\nsend: %s: cannot make %s: %s\n", disks_.Name(disk_).c_str(), dir.c_str(),
                     std::strerror(errno));
        return false;
      }
      dirs_.insert(dir);
    }
    return true;
  }

  // Writes up to `avail` bytes of the member as its piece on this disk,
  // under a name DOS does not list until the disk is finished, so that a
  // piece that is not whole (Ctrl+C, kill -9, a pulled stick, a read error)
  // never stands under the member's name.  KeepPiece keeps it once it is.
  bool WritePiece(Member &member, uint64_t avail, uint64_t &written) {
    const SourceFile &file = member.file;
    if (!MakeDirectories(file.key)) return false;
    if (disks_.Writes()) {
      piece_ = Win16CreateReplacement((std::string(1, room_.drive) + ":" + file.key).c_str());
      if (piece_ == -1) return CannotWrite(file);
    }
    while (written < avail && member.Fill()) {
      if (Interrupted()) {
        DropPiece();
        return false;
      }
      unsigned count = static_cast<unsigned>(std::min<uint64_t>(member.pendingLen, avail - written));
      int done = static_cast<int>(count);
      if (disks_.Writes()) done = _write(piece_, member.buffer.data() + member.pendingAt, count);
      if (done < 0) done = 0;
      member.pendingAt += static_cast<unsigned>(done);
      member.pendingLen -= static_cast<unsigned>(done);
      written += static_cast<unsigned>(done);
      if (!member.content->Compressed()) totals_.bytesDone += static_cast<unsigned>(done);
      progress_.Update(disk_);
      if (static_cast<unsigned>(done) < count) {
        // The disk is fuller than it said: the piece ends here.
        room_.bytes = 0;
        break;
      }
    }
    if (member.fReadError) {
      DropPiece();
      return true;
    }
    if (disks_.Writes() && _dos_setftime(piece_, file.date, file.time) != 0) {
      CannotWrite(file);
      DropPiece();
      return false;
    }
    return true;
  }

  // The whole piece, with its date, time and attributes, waits to be put in
  // place with the disk's others.
  bool KeepPiece(const SourceFile &file) {
    if (piece_ == -1) return true;
    if (Win16StageReplacement(piece_, file.attrib, FALSE) != 0) {
      CannotWrite(file);
      DropPiece();
      return false;
    }
    piece_ = -1;
    if (++staged_ == WIN16_MOST_STAGED) return PutPiecesInPlace();
    return true;
  }

  // Puts the kept pieces under their names: their data on the disk first,
  // then the names.
  bool PutPiecesInPlace() {
    if (staged_ == 0) return true;
    std::vector<int> errors(static_cast<size_t>(staged_), 0);
    UINT settled = Win16CommitStaged(-1, errors.data(), static_cast<UINT>(errors.size()));
    staged_ = 0;
    for (UINT i = 0; i < settled; ++i) {
      if (errors[i] == 0) continue;
      std::fprintf(stderr, "\nsend: %s: its files could not be put on the disk: %s\n", disks_.Name(disk_).c_str(),
                   std::strerror(errors[i]));
      return false;
    }
    return true;
  }

  bool CannotWrite(const SourceFile &file) {
    std::fprintf(stderr, "\nsend: %s: cannot write %s: %s\n", disks_.Name(disk_).c_str(), file.key.c_str(),
                 std::strerror(errno));
    return false;
  }

  // A piece not kept goes: its hidden file with its handle.
  void DropPiece() {
    if (piece_ != -1) _close(piece_);
    piece_ = -1;
  }

  const Options &options_;
  Disks &disks_;
  Totals &totals_;
  Progress &progress_;
  int disk_ = 0;
  int disksDone_ = 0;
  DiskRoom room_;
  bool diskUsed_ = false;
  std::set<std::string> dirs_;
  std::vector<Record> records_;
  int piece_ = -1;          // the piece being written
  int staged_ = 0;         // pieces kept and not yet in place
  bool fBegun_ = false;  // disk_ was begun and is not finished
};

// "N files not sent: their names are not DOS names: a, b, c"
void TellNotSent(const std::vector<NotSent> &notSent, int reason, const char *why) {
  std::string list;
  size_t count = 0;
  for (const NotSent &entry : notSent) {
    if (entry.reason != reason) continue;
    list += (count++ ? ", " : "") + entry.path;
  }
  if (count) std::printf("%zu file%s not sent: %s: %s\n", count, count == 1 ? "" : "s", why, list.c_str());
}

SourceFile RunLedgerFile() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  SourceFile file;
  file.key = "\\FENDRAL.TMP\\SYNC.DB";
  file.date = static_cast<unsigned>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  file.time = static_cast<unsigned>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return file;
}

}  // namespace

int Run(const Options &options) {
  CatchInterrupts();
  if (!Win16LoadPc()) return kExitFailed;
  // No critical-error questions: a disk that is missing or write-protected
  // fails the call, and send tells it in its own words.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  Gathered gathered;
  if (!Gather(options, gathered)) return kExitFailed;
  std::unique_ptr<Disks> disks = MakeDisks(options);
  if (!disks) return kExitFailed;
  Totals totals;
  totals.files = gathered.files.size();
  for (const SourceFile &file : gathered.files) totals.bytes += file.size;
  Progress progress(totals);
  Layout layout(options, *disks, totals, progress);
  std::vector<NotSent> unreadable;
  std::vector<char> buffer(kChunk);

  auto place = [&](Member &member) {
    bool fOk = layout.Place(member);
    if (fOk && member.fReadError) {
      unreadable.push_back({member.file.dosPath + " (" + std::strerror(member.readErrno) + ")", 0});
    } else if (fOk) {
      if (member.content->ChangedWhileRead()) totals.changed.push_back(member.file.dosPath);
    }
    return fOk;
  };

  bool fOk = true;
  if (options.fSync) {
    Member ledger{RunLedgerFile(), TextContent(RunLedgerText(options, gathered)), buffer};
    fOk = place(ledger);
  }
  for (size_t i = 0; fOk && i < gathered.files.size(); ++i) {
    const SourceFile &file = gathered.files[i];
    uint64_t cbStored = 0;
    Member member{file, MemberContent(file, options.fCompress, cbStored), buffer};
    if (!member.content) {
      unreadable.push_back({file.dosPath + " (" + std::strerror(errno) + ")", 0});
      continue;
    }
    fOk = place(member);
    if (!fOk) break;
    ++totals.filesDone;
    if (member.content->Compressed()) {
      ++totals.compressedMembers;
      totals.compressedBytes += cbStored;
      totals.bytesDone += file.size;
    }
  }
  if (fOk && !Interrupted()) fOk = layout.Finish();
  progress.Clear();
  if (Interrupted() || !fOk) {
    layout.Abandon();
    int whole = layout.DisksDone();
    std::string done = whole == 0   ? "no disk is whole"
                       : whole == 1 ? "disk 1 is whole"
                                    : "disks 1 to " + std::to_string(whole) + " are whole";
    if (layout.DiskBegun())
      done += "; " + disks->Name(layout.Disk()) + " has no control file, so update takes it for no disk of the set";
    std::fprintf(stderr, "send: %s: %s; the set is not complete, make it again\n",
                 Interrupted() ? "interrupted" : "stopped", done.c_str());
    return Interrupted() ? kExitInterrupted : kExitFailed;
  }
  TellNotSent(gathered.notSent, kNotDosName, "their names are not DOS names");
  TellNotSent(gathered.notSent, kControlName, "their names are those of update's control files (~TARVEL~)");
  TellNotSent(gathered.notSent, kSamePath, "another file of the PATHs goes to the same path on the disks");
  TellNotSent(unreadable, 0, "they could not be read");
  if (!totals.changed.empty()) {
    std::string list;
    for (const std::string &path : totals.changed) list += (list.empty() ? "" : ", ") + path;
    std::printf("%zu files changed while they were read and went as they were read: %s\n", totals.changed.size(),
                list.c_str());
  }
  size_t notSent = gathered.notSent.size() + unreadable.size();
  std::printf("send: %s%d disk%s, %llu members (%s), %llu compressed (%s on the disks), %llu split; %zu files not sent\n",
              options.fDryRun ? "would write " : "", totals.disks, totals.disks == 1 ? "" : "s",
              static_cast<unsigned long long>(totals.filesDone), Megabytes(totals.bytes).c_str(),
              static_cast<unsigned long long>(totals.compressedMembers), Megabytes(totals.compressedBytes).c_str(),
              static_cast<unsigned long long>(totals.splitMembers), notSent);
  return notSent == 0 && totals.changed.empty() ? kExitAllSent : kExitNotAllSent;
}

}  // namespace send
