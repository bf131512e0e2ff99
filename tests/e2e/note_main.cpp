// note - a program of this system that opens the file its command line
// names and shows its first line in a message box: what an association of
// win.ini's [Extensions] starts, for the terminal tests.
#include <string>

#include "win16.h"

namespace {

const ModuleResources kNoteModule = {"Note", 8192, 4096, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

int NoteMain(HINSTANCE, HINSTANCE, LPSTR lpszCmdLine, int) {
  std::string text = std::string("Cannot open ") + lpszCmdLine;
  int fh = _open(lpszCmdLine, _O_RDONLY | _O_BINARY);
  if (fh >= 0) {
    char sz[128] = "";
    int cb = _read(fh, sz, sizeof sz - 1);
    _close(fh);
    text = std::string(sz, size_t(cb > 0 ? cb : 0));
    text = text.substr(0, text.find_first_of("\r\n"));
  }
  MessageBox(0, text.c_str(), "Note", MB_OK);
  return 0;
}

}  // namespace

int main(int argc, char **argv) { return Win16Run(argc, argv, &kNoteModule, NoteMain); }
