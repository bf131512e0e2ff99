// disks.h - where the disks of a set come from: the disk in a removable
// drive, asked for one after another; folders DIR/1, DIR/2, ... put in a
// spare drive letter in turn; or nothing at all, for a dry run.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "send.h"

namespace send {

// A disk ready to take members: its drive, the bytes it has for them (its
// control file's room already set aside) and its cluster size.
struct DiskRoom {
  char drive = 0;
  uint64_t bytes = 0;
  uint32_t cluster = 512;
};

class Disks {
 public:
  virtual ~Disks() = default;
  // Gets disk n ready; false (told) when there is none to be had.
  virtual bool Begin(int n, DiskRoom &room) = 0;
  // The disk in progress, still empty, has too little room (problem says
  // for what): another disk n, or false (told) when there is none.
  virtual bool Again(int n, DiskRoom &room, const std::string &problem) = 0;
  // Puts the disk's members on the device, then its control file, written
  // last; false (told) when that failed.
  virtual bool Finish(int n, const std::string &controlText) = 0;
  // The disk in progress is given up (interrupted): it keeps no control file.
  virtual void Abandon() = 0;
  // "disk 2 (/tmp/set/2)", as the messages name it.
  virtual std::string Name(int n) const = 0;
  virtual bool Writes() const { return true; }
};

// The disks of the options (a drive, folders, or a dry run); null (told)
// when the options do not give a usable place.
std::unique_ptr<Disks> MakeDisks(const Options &options);

// The size of every control file: room for two split records of the
// longest key and the next-disk key, the rest blank lines.
constexpr uint64_t kControlFileRoom = 512;

}  // namespace send
