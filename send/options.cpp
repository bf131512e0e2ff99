// options.cpp - the command line of send, and its manual.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "send.h"

namespace send {

const char kHelpText[] =
    "NAME\n"
    "    send - write a transfer set of files on this PC for update on another\n"
    "\n"
    "SYNOPSIS\n"
    "    send [options] PATH... [--to A:]\n"
    "\n"
    "DESCRIPTION\n"
    "    send copies every file of the PATHs onto one or more numbered transfer\n"
    "    disks, under its directory path below the drive's root, with its DOS\n"
    "    date, time and attributes, and a control file ~TARVEL~.NNN in the root of\n"
    "    each disk. On the other PC, update (the Fendral Update Utility) reads\n"
    "    the disks and brings its To drive up to date. A file too large for the\n"
    "    room left on a disk is split and goes on on the next disk.\n"
    "\n"
    "    PATHs are DOS paths on this PC (as its pc.ini lays out the drives): a\n"
    "    directory (C:\\DATA), a file (C:\\DATA\\REPORT.TXT), a pattern\n"
    "    (C:\\DOCS\\*.TXT) or a drive's root (C:\\).\n"
    "\n"
    "OPTIONS\n"
    "    --to DRIVE       the removable drive to write (default A:); each disk is\n"
    "                     the disk in that drive's slot, and send asks for the\n"
    "                     next one on the terminal\n"
    "    --disks DIR      write the disks as folders DIR/1, DIR/2, ... instead\n"
    "                     (disk images, sticks later, tests); each must be new\n"
    "                     or empty\n"
    "    --disk-size N    capacity of each disk: bytes, or with K, M or G\n"
    "                     (1.44M, 720K, 100M); default: the disk's free space\n"
    "    --compress       store members compressed in the compression kit's\n"
    "                     format where that makes them smaller (text or binary\n"
    "                     mode chosen per file, the dictionary by its size)\n"
    "    --sync           carry the run ledger \\FENDRAL.TMP\\SYNC.DB, so that\n"
    "                     update offers to delete the files of these PATHs that\n"
    "                     are gone here\n"
    "    --subdirs        include the subdirectories of each PATH\n"
    "    --exclude PATH   leave out the files this entry matches (a directory,\n"
    "                     a file, or a bare name or pattern such as *.BAK);\n"
    "                     update never deletes them either; as many as needed\n"
    "    --dry-run        say what would go on which disk, and write nothing\n"
    "    --help           show this text\n"
    "\n"
    "    On a removable drive, a disk must be empty, writable and have room for\n"
    "    its control file. Ctrl+C stops: every disk written so far is whole, and\n"
    "    the disk in progress has no control file, so update never takes it for\n"
    "    a disk of the set.\n"
    "\n"
    "FILES\n"
    "    $FENDRAL_PC, else $XDG_CONFIG_HOME/fendral/pc.ini: this PC's drives.\n"
    "\n"
    "EXIT STATUS\n"
    "    0  every file went\n"
    "    1  the set was written, but some files were not sent (names DOS cannot\n"
    "       show are listed) or changed while they were read\n"
    "    2  bad input, or a disk could not be written\n"
    "    130  interrupted\n"
    "\n"
    "EXAMPLE\n"
    "    send --subdirs --sync C:\\DATA --to A:\n"
    "    send --disks /tmp/set --disk-size 1.44M --compress C:\\DOCS\\*.TXT\n";

namespace {

// "1.44M", "720K", "100M", "65536": bytes; false when it is none of those.
bool ParseSize(const char *text, uint64_t &bytes) {
  char *end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text || value <= 0) return false;
  double unit = 1;
  switch (std::toupper(static_cast<unsigned char>(*end))) {
    case 'K': unit = 1024; ++end; break;
    case 'M': unit = 1024 * 1024; ++end; break;
    case 'G': unit = 1024.0 * 1024 * 1024; ++end; break;
    default: break;
  }
  if (*end == 'B' || *end == 'b') ++end;
  if (*end != '\0') return false;
  // 1.44M is the floppy's 1,457,664 bytes (1.44 x 1000 x 1024).
  if (unit == 1024 * 1024 && value != static_cast<double>(static_cast<uint64_t>(value))) unit = 1000 * 1024;
  bytes = static_cast<uint64_t>(value * unit);
  return bytes > 0;
}

bool ParseDrive(const char *text, char &drive) {
  if (!std::isalpha(static_cast<unsigned char>(text[0])) || (text[1] != '\0' && std::strcmp(text + 1, ":") != 0))
    return false;
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return true;
}

bool Fail(const char *format, const char *what) {
  std::fprintf(stderr, "send: ");
  std::fprintf(stderr, format, what);
  std::fprintf(stderr, "\nsend: --help tells how to use it\n");
  return false;
}

std::string Upper(const char *text) {
  std::string out(text);
  for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool ParseOptions(int argc, char **argv, Options &options, bool &fHelp) {
  fHelp = false;
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    auto value = [&](const char *name) -> const char * {
      if (i + 1 >= argc) {
        Fail("%s needs a value", name);
        return nullptr;
      }
      return argv[++i];
    };
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      fHelp = true;
      return true;
    } else if (std::strcmp(arg, "--to") == 0) {
      const char *v = value(arg);
      if (!v) return false;
      if (!ParseDrive(v, options.drive)) return Fail("--to %s: not a drive letter such as A:", v);
    } else if (std::strcmp(arg, "--disks") == 0) {
      const char *v = value(arg);
      if (!v) return false;
      if (!*v) return Fail("%s: --disks needs a folder", "");
      options.disksDir = v;
    } else if (std::strcmp(arg, "--disk-size") == 0) {
      const char *v = value(arg);
      if (!v) return false;
      if (!ParseSize(v, options.diskSize)) return Fail("--disk-size %s: not a size such as 1.44M, 720K or 100M", v);
    } else if (std::strcmp(arg, "--exclude") == 0) {
      const char *v = value(arg);
      if (!v) return false;
      if (!*v) return Fail("%s--exclude needs an entry", "");
      options.excludes.push_back(Upper(v));
    } else if (std::strcmp(arg, "--compress") == 0) {
      options.fCompress = true;
    } else if (std::strcmp(arg, "--sync") == 0) {
      options.fSync = true;
    } else if (std::strcmp(arg, "--subdirs") == 0) {
      options.fSubdirs = true;
    } else if (std::strcmp(arg, "--dry-run") == 0) {
      options.fDryRun = true;
    } else if (arg[0] == '-' && arg[1] == '-') {
      return Fail("unknown option %s", arg);
    } else {
      options.paths.push_back(Upper(arg));
    }
  }
  if (options.paths.empty()) return Fail("%sno PATH to send", "");
  return true;
}

}  // namespace send
