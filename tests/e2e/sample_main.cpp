// The window system's sample program as a program of its own, for the
// terminal tests.
#include "win16/user/sample/sample.h"

int main(int argc, char **argv) { return Win16Run(argc, argv, &sample::kModule, sample::WinMain); }
