// shell/progman_desktop.h - Program Manager groups on the Linux desktop.
//
// Every group is a submenu of the desktop's application menu: an XDG menu
// file in the menus directory, a .directory entry that names the submenu,
// and one .desktop entry per item whose program is a program of this
// system (see dos/programs.h; another item, a document or a DOS program,
// has no entry); its Exec line starts the program on this PC,
// in a terminal.  Where they go is pc.ini's [system] applications, menus
// and directories (relative to pc.ini), by default
// $XDG_DATA_HOME/applications, $XDG_CONFIG_HOME/menus/applications-merged
// and $XDG_DATA_HOME/desktop-directories.  File names come from an id made
// of this PC and the group's name, never from the texts themselves.
#pragma once

#include <string>

#include "shell/progman_groups.h"

namespace win16::shell {

// Writes the group's files, replacing what there was for it.
void ExportGroup(const ProgmanGroup &group);
// Removes every file of the group of that name.
void RemoveGroupExport(const std::string &name);

}  // namespace win16::shell
