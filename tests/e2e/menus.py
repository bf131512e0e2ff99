#!/usr/bin/python3
"""The desktop's menus as clients nobody here wrote read them.

  menus.py list      every submenu of the applications menu with its
                     entries, as pyxdg and as libgnome-menu (GMenu) see
                     them: one line "LIBRARY<TAB>SUBMENU<TAB>NAME<TAB>ICON"
                     per entry; $XDG_MENU_PREFIX picks the menu, as on a
                     desktop
  menus.py exec FILE the Exec line of a desktop entry split into its
                     arguments by GLib's rules, as one line for bash
"""
import os
import shlex
import sys

import gi

gi.require_version("GMenu", "3.0")
from gi.repository import GLib, GMenu  # noqa: E402
import xdg.Menu  # noqa: E402


def menu_file():
    return os.environ.get("XDG_MENU_PREFIX", "") + "applications.menu"


def pyxdg_lines():
    root = xdg.Menu.parse(menu_file())
    for submenu in root.getEntries():
        if not isinstance(submenu, xdg.Menu.Menu):
            continue
        for entry in submenu.getEntries():
            if isinstance(entry, xdg.Menu.MenuEntry):
                desktop = entry.DesktopEntry
                yield ("pyxdg", submenu.getName(), desktop.getName(), desktop.getIcon())


def gmenu_lines():
    tree = GMenu.Tree.new(menu_file(), GMenu.TreeFlags.NONE)
    tree.load_sync()
    top = tree.get_root_directory().iter()
    while True:
        kind = top.next()
        if kind == GMenu.TreeItemType.INVALID:
            break
        if kind != GMenu.TreeItemType.DIRECTORY:
            continue
        directory = top.get_directory()
        inner = directory.iter()
        while True:
            kind = inner.next()
            if kind == GMenu.TreeItemType.INVALID:
                break
            if kind == GMenu.TreeItemType.ENTRY:
                info = inner.get_entry().get_app_info()
                icon = info.get_icon()
                yield ("gmenu", directory.get_name(), info.get_name(), icon.to_string() if icon else "")


def exec_line(path):
    keys = GLib.KeyFile()
    keys.load_from_file(path, GLib.KeyFileFlags.NONE)
    ok, argv = GLib.shell_parse_argv(keys.get_string("Desktop Entry", "Exec"))
    # %% is the one field code the entries use: a literal per cent sign.
    return " ".join(shlex.quote(arg.replace("%%", "%")) for arg in argv)


def main():
    if sys.argv[1:] == ["list"]:
        for line in list(pyxdg_lines()) + list(gmenu_lines()):
            print("\t".join(line))
    elif len(sys.argv) == 3 and sys.argv[1] == "exec":
        print(exec_line(sys.argv[2]))
    else:
        sys.exit(__doc__)


main()
