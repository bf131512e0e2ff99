// dos/programs.h - programs of this system on a PC drive.
//
// A program of this system stands on a PC drive as its host executable
// itself, copied under a DOS name (UPDATE.EXE): whatever copies it (the
// build's distribution disks, the installer, COPY) just works, and the file
// is known by its ELF header.  DOS has no execute permission, so a program
// file gets the host's execute bits (where its read bits are) when a copy
// puts it in place, and a program that lost them gets them back when it is
// started or given a desktop entry.
#pragma once

#include <cstddef>
#include <string>

namespace win16::dos {

// A command line's program (its first word) and the rest after the blanks
// that follow it.
void SplitCommandLine(const std::string &line, std::string &program, std::string &arguments);

// What a DOS program path stands for on the host.
struct ProgramFile {
  std::string hostPath;  // the program file
  std::string hostDir;   // its directory, where DOS starts it
};

// 0, a DOS error of the path (DOSERR_FILE_NOT_FOUND, ...), or
// kNotAProgram for a file that is not a program of this system.
constexpr int kNotAProgram = 11;
int FindProgramFile(const char *dosPath, ProgramFile &out);
// The same names for any file (a document): 0 or a DOS error.
int FindHostFile(const char *dosPath, ProgramFile &out);

// Whether a file that begins with head (its first cbHead bytes) is a
// program file: one with an ELF header.
bool IsProgramHeader(const char *head, size_t cbHead);
// A program file gets the execute bits where it has read bits, so that it
// runs from a shell as soon as it is put in place.
void AddExecuteBits(int fd);

// Starts the program of a DOS path as a process of its own on this PC
// (FENDRAL_PC names this PC's pc.ini), in the program's directory, with the
// arguments (host text, UTF-8) as its one argument when there are any.  0 or as FindProgramFile;
// DOSERR_ACCESS_DENIED when the host refuses to run it.
int StartProgramFile(const char *dosPath, const std::string &arguments);

// The layer's help viewer as a program of its own, which a PC's Windows
// directory holds as WINHELP.EXE (win.ini's "hlp=winhelp.exe ^.hlp"): the
// build's winhelp executable is where a copy comes from.
constexpr char kHelpProgramName[] = "WINHELP.EXE";
std::string HelpProgramSource();
// The DOS path of WINHELP.EXE in the Windows directory, copied there when
// the directory has none.  0 when it is a program of this system, else as
// FindProgramFile (kNotAProgram for another's WINHELP.EXE, which is kept).
int ProvideHelpProgram(std::string &dosPath);

}  // namespace win16::dos
