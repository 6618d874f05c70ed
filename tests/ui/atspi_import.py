#!/usr/bin/python3
"""The import dialog as a screen reader gets it over AT-SPI: the program was started on a
file of three columns (R's write.csv of four rows of cars, with row names).

    atspi_import.py APPNAME

Waits up to 20 s for the dialog "Import cars.csv" of the application APPNAME, prints one
line per object of it (indented by depth: role, "name", [description], the labels it is
labelled by) and exits 1 when a control lacks its role, label or description, or offers
other columns than speed and dist. Then it presses OK through the AT-SPI action
interface and expects the data area to hold the file's four points.
"""
import sys
import time

import pyatspi

from atspi_support import find_app

TITLE = "Import cars.csv"
# The controls: role, the label that names it, the name it has. Qt names a combo box by
# its current item, which a screen reader reads after the label.
EXPECTED = [
    ("text", "Preview of the first lines:", "Preview of the first lines"),
    ("combo box", "X column:", "speed"),
    ("combo box", "Y column:", "dist"),
    ("combo box", "Delimiter:", "Comma ( , )"),
    ("combo box", "Decimal mark:", "Point ( . )"),
    ("push button", None, "OK"),
    ("push button", None, "Cancel"),
]
DATA_AREA = "Data points: one X and one Y value per line"
LOADED = "4 2\n4 10\n7 4\n7 22\n"


def walk(node, depth, out):
    out.append((depth, node))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)
    return out


def find_window(app, role, name, seconds=20.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.getRoleName() == role and w.name == name:
                return w
        time.sleep(0.2)
    return None


def labels_of(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.append(relation.getTarget(i).name)
    return names


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def main():
    app = find_app(sys.argv[1])
    if app is None:
        print(f"atspi_import: no application {sys.argv[1]!r} on the bus", file=sys.stderr)
        return 1
    dialog = find_window(app, "dialog", TITLE)
    if dialog is None:
        print(f'atspi_import: no dialog "{TITLE}"', file=sys.stderr)
        return 1
    rows = walk(dialog, 0, [])
    for depth, node in rows:
        line = f'{"  " * depth}{node.getRoleName()} "{node.name}"'
        if node.description:
            line += f" [{node.description}]"
        labels = labels_of(node)
        if labels:
            line += " labelled by " + ", ".join(f'"{n}"' for n in labels)
        print(line)

    failures = []
    for role, label, name in EXPECTED:
        found = [n for _, n in rows if n.getRoleName() == role and
                 (label in labels_of(n) if label else n.name == name)]
        if not found:
            failures.append(f'no {role} ' + (f'labelled by "{label}"' if label else f'"{name}"'))
            continue
        node = found[0]
        if node.name != name:
            failures.append(f'{role} labelled by "{label}" is "{node.name}", expected "{name}"')
        if role != "push button" and not node.description:
            failures.append(f'{role} "{name}" without a description')
    preview = [n for _, n in rows if n.getRoleName() == "text" and n.name == EXPECTED[0][2]]
    if preview and not text_of(preview[0]).startswith('"","speed","dist"'):
        failures.append(f'the preview reads "{text_of(preview[0])[:40]}"')

    ok = [n for _, n in rows if n.getRoleName() == "push button" and n.name == "OK"]
    if ok:
        ok[0].queryAction().doAction(0)
        frame = find_window(app, "frame", "Linear Least Squares")
        area = None
        end = time.monotonic() + 10
        while frame is not None and time.monotonic() < end:
            areas = [n for _, n in walk(frame, 0, []) if n.getRoleName() == "text" and n.name == DATA_AREA]
            if areas and text_of(areas[0]) == LOADED:
                area = areas[0]
                break
            time.sleep(0.2)
        if area is None:
            failures.append("OK did not load the file's points into the data area")
    for f in failures:
        print(f"atspi_import: {f}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
