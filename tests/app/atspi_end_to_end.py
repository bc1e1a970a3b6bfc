#!/usr/bin/env python3
"""Works Квилтон through AT-SPI alone, as a screen reader, switch access or voice control does:
finds every control of the main window by the name a sighted user reads on the screen, sets the
prefix and the digit count, presses ВЫПОЛНИТЬ and sees the files renamed and listed, opens the
list's menu by the list's action and the preview from it, opens the information window, follows
a link and closes the window again, then ends the program with ВЫХОД.
Nothing here uses the mouse, the keyboard or the keyboard focus.

Run inside tests/support/atspi-session.sh, with the program's path as its argument. Exits 77 with the
reason where AT-SPI cannot be used from Python.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import warnings

SKIPPED = 77

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    print(f"SKIP: AT-SPI from Python needs python3-gi and gir1.2-atspi-2.0: {error}")
    sys.exit(SKIPPED)

Role = Atspi.Role
State = Atspi.StateType

# What the main window shows, as a user finds it: the visible texts name the controls.
MAIN_WINDOW_CONTROLS = [
    (Role.TREE, "Папка:"),
    (Role.LIST, "Файлы:"),
    (Role.TEXT, "Маска:"),
    (Role.TEXT, "Добавить в начало:"),
    (Role.TEXT, "Добавить в конец:"),
    (Role.SPIN_BUTTON, "Количество цифр:"),
    (Role.PUSH_BUTTON, "ВЫПОЛНИТЬ"),
    (Role.PUSH_BUTTON, "ПОМОЩЬ"),
    (Role.PUSH_BUTTON, "О ПРОГРАММЕ"),
    (Role.PUSH_BUTTON, "ВЫХОД"),
    (Role.LABEL, 'Для получения справки нажмите "ПОМОЩЬ"'),
]

FILES = ["b.txt", "a.jpg", "c"]
# Prefix "img_", two digits, in the list's order; a name without an extension keeps none.
RENAMED = ["img_01.jpg", "img_02.txt", "img_03"]


class Failure(Exception):
    pass


# The events a screen reader hears, as (type, name of the source, data).
heard = []


# What was shown since the start: a popup menu is no child of the application on the bus, so a
# screen reader meets it by the event of its showing.
shown = []


def hear(event):
    data = event.any_data if isinstance(event.any_data, (str, int, float)) else None
    heard.append((event.type, event.source.get_name() if event.source else None, data))
    if event.type.startswith("object:state-changed:showing") and event.detail1 and event.source:
        shown.append(event.source)


def listen():
    listener = Atspi.EventListener.new(hear)
    for event_type in ("object:text-changed", "object:property-change:accessible-value",
                       "object:state-changed:showing"):
        listener.register(event_type)
    return listener


def shown_menu_item(name):
    """An item named `name` of a menu shown since the start, or None."""
    for node in shown:
        try:
            if node.get_role() not in (Role.POPUP_MENU, Role.MENU):
                continue
            for item in children(node):
                if item is not None and item.get_role() == Role.MENU_ITEM and item.get_name() == name:
                    return item
        except GLib.Error:
            continue  # gone since
    return None


def wait_for(what, test, seconds=20.0):
    """Polls `test`, hearing events meanwhile, until it gives something true; fails with `what`
    when the time runs out."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    vanished = None
    while True:
        while context.pending():
            context.iteration(False)
        try:
            result = test()
        except GLib.Error as error:
            # An object gone between being listed and being asked (a list row read anew): ask again.
            result, vanished = None, error
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}" + (f" (last: {vanished})" if vanished else ""))
        time.sleep(0.1)


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find_all(node, wanted):
    found = []
    stack = [node]
    while stack:
        current = stack.pop()
        if current is None:
            continue
        try:
            if wanted(current):
                found.append(current)
            stack.extend(children(current))
        except GLib.Error:
            # Gone while we looked, as the splash and its labels go when the main window comes: a
            # screen reader passes over it too.
            continue
    return found


def find(node, role, name):
    matches = find_all(node, lambda n: n.get_role() == role and n.get_name() == name)
    return matches[0] if matches else None


def showing(node):
    return node.get_state_set().contains(State.SHOWING)


def act(node, action):
    """Runs one of the control's actions, which is what a switch or a spoken command does."""
    # get_action_name is marked deprecated for atspi_action_get_name, which Python cannot reach
    # beside the accessible's own get_name.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        names = [node.get_action_name(i) for i in range(node.get_n_actions())]
    if action not in names:
        raise Failure(f"{node.get_name()!r} has no {action} action, only {names}")
    if not node.do_action(names.index(action)):
        raise Failure(f"{action} on {node.get_name()!r} failed")


def press(node):
    act(node, "Press")


def read_lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


def application_of(pid):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def top_window(app, name, control_role, control_name):
    """The shown window named `name` that holds the control, or None."""
    for window in children(app):
        try:
            if window is None or window.get_name() != name or not showing(window):
                continue
        except GLib.Error:
            continue  # closed since the application listed it
        if find(window, control_role, control_name):
            return window
    return None


def run(program, home):
    desktop_folder = os.path.join(home, "Desktop")
    os.makedirs(desktop_folder)
    for name in FILES:
        with open(os.path.join(desktop_folder, name), "w", encoding="utf-8") as f:
            f.write(name)
    # Stands in for the desktop's opener, so that a followed link is recorded, not opened.
    tools = os.path.join(home, "bin")
    os.makedirs(tools)
    opened = os.path.join(home, "opened.txt")
    opener = os.path.join(tools, "xdg-open")
    with open(opener, "w", encoding="utf-8") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
    os.chmod(opener, 0o755)

    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), PATH=tools + os.pathsep + env["PATH"])
    listener = listen()
    process = subprocess.Popen([program], env=env)
    try:
        app = wait_for("the program on the accessibility bus", lambda: application_of(process.pid), 30)
        main = wait_for("the main window", lambda: top_window(app, "Квилтон", Role.PUSH_BUTTON, "ВЫПОЛНИТЬ"), 30)

        for role, name in MAIN_WINDOW_CONTROLS:
            if not find(main, role, name):
                raise Failure(f"no {role.value_nick} named {name!r} in the main window")

        # Each change is told on the bus, so that a screen reader hears it.
        prefix = find(main, Role.TEXT, "Добавить в начало:")
        prefix.set_text_contents("img_")
        wait_for("the prefix", lambda: prefix.get_text(0, -1) == "img_")
        wait_for("the prefix's change heard",
                 lambda: ("object:text-changed:insert", "Добавить в начало:", "img_") in heard)
        digits = find(main, Role.SPIN_BUTTON, "Количество цифр:")
        digits.set_current_value(2)
        wait_for("the digit count", lambda: digits.get_current_value() == 2)
        wait_for("the digit count's change heard",
                 lambda: any(t == "object:property-change:accessible-value" and n == "Количество цифр:"
                             for t, n, _ in heard))

        press(find(main, Role.PUSH_BUTTON, "ВЫПОЛНИТЬ"))
        wait_for(f"the files renamed to {RENAMED}", lambda: sorted(os.listdir(desktop_folder)) == RENAMED)
        file_list = find(main, Role.LIST, "Файлы:")
        wait_for("the new names in the list", lambda: [row.get_name() for row in children(file_list)] == RENAMED)

        # Every window is a frame; the list's menu opens by the list's own action.
        if main.get_role() != Role.FRAME:
            raise Failure(f"the main window is a {main.get_role().value_nick}, not a frame")
        act(file_list, "ShowMenu")
        item = wait_for("the list's menu", lambda: shown_menu_item("Новые имена…"))
        press(item)
        preview = wait_for("the preview", lambda: top_window(app, "Новые имена", Role.TREE, "Новые имена"))
        if preview.get_role() != Role.FRAME:
            raise Failure(f"the preview is a {preview.get_role().value_nick}, not a frame")

        press(find(main, Role.PUSH_BUTTON, "О ПРОГРАММЕ"))
        info = wait_for("the information window", lambda: top_window(app, "Информация", Role.PUSH_BUTTON, "ЗАКРЫТЬ"))
        if info.get_role() != Role.FRAME:
            raise Failure(f"the information window is a {info.get_role().value_nick}, not a frame")
        links = find_all(info, lambda n: n.get_role() == Role.LINK)
        if len(links) != 3:
            raise Failure(f"the information window has {len(links)} links, not 3")
        # Each link's text shows its address: "E-mail: " and the mail address, or "WWW: " and the site.
        expected = []
        for link in links:
            label, _, shown = link.get_name().partition(": ")
            expected.append(("mailto:" if label == "E-mail" else "") + shown)
            press(link)
            wait_for(f"{expected[-1]} handed to the desktop", lambda: read_lines(opened) == expected)

        press(find(info, Role.PUSH_BUTTON, "ЗАКРЫТЬ"))
        wait_for("the information window to close",
                 lambda: top_window(app, "Информация", Role.PUSH_BUTTON, "ЗАКРЫТЬ") is None)
        if not showing(main):
            raise Failure("closing the information window hid the main window")

        press(find(main, Role.PUSH_BUTTON, "ВЫХОД"))
        status = process.wait(timeout=20)
        if status != 0:
            raise Failure(f"the program ended with exit code {status}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    if len(sys.argv) != 2:
        print("usage: atspi_end_to_end.py PROGRAM", file=sys.stderr)
        return 2
    home = tempfile.mkdtemp(prefix="kvilton-atspi-")
    try:
        run(sys.argv[1], home)
    except (Failure, subprocess.TimeoutExpired, GLib.Error) as error:
        print(f"FAIL: {error}")
        return 1
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("PASS: the program worked through AT-SPI alone")
    return 0


if __name__ == "__main__":
    sys.exit(main())
