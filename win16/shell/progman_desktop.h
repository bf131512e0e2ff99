// shell/progman_desktop.h - Program Manager groups on the Linux desktop.
//
// Every group is a submenu of the desktop's application menu: an XDG menu
// file in the menus directory, a .directory entry that names the submenu,
// and one .desktop entry per item whose file is on the PC.  A program of
// this system runs on this PC in its own directory, in a terminal; a
// document opens as Program Manager opens it: with the program win.ini's
// [Extensions] associates with its extension when that is a program of this
// PC, a help file else with WINHELP.EXE, anything else with xdg-open.  Each
// entry has the freedesktop icon of its kind.  Where they go is pc.ini's
// [system] applications, menus and directories (relative to pc.ini), by
// default $XDG_DATA_HOME/applications,
// $XDG_CONFIG_HOME/menus/applications-merged (with the links that desktops
// of other menu prefixes merge) and $XDG_DATA_HOME/desktop-directories.  File
// names come from an id made of this PC and the group's name, never from
// the texts themselves.  PROGMAN-FORMAT.md has the whole table.
#pragma once

#include <string>

#include "shell/progman_groups.h"

namespace win16::shell {

// Writes the group's files, replacing what there was for it.
void ExportGroup(const ProgmanGroup &group);
// Removes every file of the group of that name.
void RemoveGroupExport(const std::string &name);

}  // namespace win16::shell
