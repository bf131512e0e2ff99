// main.cpp - starts the Fendral Update Utility on the emulated PC.
#include "app/shell.h"
#include "resources/resources.h"

int main(int argc, char **argv) { return Win16Run(argc, argv, &UpdateModule, WinMain); }
