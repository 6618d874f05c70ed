#!/usr/bin/python3
"""Lists the window's accessibility tree as a screen reader gets it over AT-SPI, and
checks the roles, names and descriptions the window gives its controls.

    atspi_tree.py APPNAME [--after-click]

Waits up to 20 s for the application APPNAME on the accessibility bus, prints one line per
object (indented by depth: role, "name", [description]) and exits 1 when an expected
entry is missing. With --after-click it first presses the calculate button through the
AT-SPI action interface and then expects the plot's description of the built-in points,
the actions of the plot's and the result captions' context menus with their keys, and
"Copy results" on a caption, done through AT-SPI, to put the results table on the
clipboard (read back with xclip where it is installed).
"""
import shutil
import subprocess
import sys
import time

from atspi_support import find_app

EXPECTED = [
    ("frame", "Linear Least Squares"),
    ("panel", None),
    ("image", "Plot"),
    ("label", "X and Y"),
    ("text", "Read me"),
    ("text", "Data points: one X and one Y value per line"),
    ("push button", "Calculate best fit line"),
]
EMPTY_PLOT = "Empty plot"
# (role, name or None for any of that role) -> [(action, key binding)]
ACTIONS = {
    ("image", "Plot"): [("ShowMenu", "Shift+F10"), ("Copy image", "Ctrl+Shift+I"),
                        ("Save image as\u2026", "Ctrl+S")],
    ("label", "Correlation Coefficient (R)= 0.9946"): [
        ("ShowMenu", "Shift+F10"), ("Copy", ""), ("Select all", ""),
        ("Copy results", "Ctrl+Shift+C")],
}
RESULTS_START = "n         5\nM         2.18\n"
AFTER_CLICK = "Plot of 5 points and the best fit line Y= 2.2X - 0.3"


def walk(node, depth, out):
    role = node.getRoleName()
    out.append((depth, role, node.name, node.description, node))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)


def tree(app):
    out = []
    walk(app, 0, out)
    return out


def show(rows):
    for depth, role, name, description, _ in rows:
        text = f'{"  " * depth}{role} "{name}"'
        if description:
            text += f" [{description}]"
        print(text)


def check(rows, plot_description):
    failures = []
    for role, name in EXPECTED:
        if not any(r == role and (name is None or n == name) for _, r, n, _, _ in rows):
            failures.append(f'no {role} named "{name}"')
    for depth, role, name, description, _ in rows:
        if role in ("text", "push button", "image", "frame") and not name:
            failures.append(f"a {role} without a name")
        if role in ("text", "push button", "image") and not description:
            failures.append(f'{role} "{name}" without a description')
        # Depth 2 and 3: the window's controls, on the frame and on the panel. Deeper, Qt
        # lists the text areas' own parts (viewport, scroll bar holders) as fillers.
        if role == "filler" and depth <= 3:
            failures.append(f'a filler "{name}": a control without a role')
    images = [d for _, r, n, d, _ in rows if r == "image" and n == "Plot"]
    if images and images[0] != plot_description:
        failures.append(f'plot description "{images[0]}", expected "{plot_description}"')
    return failures


def press_button(rows, name):
    for _, role, n, _, node in rows:
        if role == "push button" and n == name:
            action = node.queryAction()
            for i in range(action.nActions):
                if action.getName(i) in ("Press", "press", "click"):
                    action.doAction(i)
                    return True
            action.doAction(0)
            return True
    return False


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [(action.getName(i), action.getKeyBinding(i)) for i in range(action.nActions)]


def check_actions(rows):
    failures = []
    for (role, name), expected in ACTIONS.items():
        nodes = [node for _, r, n, _, node in rows if r == role and n == name]
        if not nodes:
            failures.append(f'no {role} "{name}" to list the actions of')
            continue
        got = actions_of(nodes[0])
        print(f'actions of {role} "{name}": {got}')
        if got != expected:
            failures.append(f'{role} "{name}": actions {got}, expected {expected}')
    return failures


def clipboard():
    run = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                         text=True, timeout=10)
    return run.stdout if run.returncode == 0 else ""


def check_copy_results(rows):
    if shutil.which("xclip") is None:
        print("copy results: not checked, no xclip")
        return []
    caption = "Correlation Coefficient (R)= 0.9946"
    for _, role, name, _, node in rows:
        if role == "label" and name == caption:
            action = node.queryAction()
            for i in range(action.nActions):
                if action.getName(i) == "Copy results":
                    action.doAction(i)
                    end = time.monotonic() + 10
                    while time.monotonic() < end:
                        text = clipboard()
                        if text.startswith(RESULTS_START):
                            print("copy results: the table is on the clipboard")
                            return []
                        time.sleep(0.2)
                    return [f'"Copy results" put {text[:40]!r} on the clipboard']
    return [f'no "Copy results" action on "{caption}"']


def main():
    name = sys.argv[1]
    after_click = "--after-click" in sys.argv[2:]
    app = find_app(name)
    if app is None:
        print(f"atspi_tree: no application {name!r} on the accessibility bus", file=sys.stderr)
        return 1
    rows = tree(app)
    expected = EMPTY_PLOT
    if after_click:
        if not press_button(rows, "Calculate best fit line"):
            print("atspi_tree: no calculate button to press", file=sys.stderr)
            return 1
        expected = AFTER_CLICK
        end = time.monotonic() + 10
        while time.monotonic() < end:
            rows = tree(app)
            if any(r == "image" and d == AFTER_CLICK for _, r, _, d, _ in rows):
                break
            time.sleep(0.2)
    show(rows)
    failures = check(rows, expected)
    if after_click:
        failures += check_actions(rows)
        failures += check_copy_results(rows)
    for f in failures:
        print(f"atspi_tree: {f}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
