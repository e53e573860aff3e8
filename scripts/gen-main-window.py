#!/usr/bin/env python3
"""Turns the main window's design and text map into C++ tables.

Design files (*.design) say which controls the main window has, where they sit and which items a
list holds in the window design:

  # comment
  [Container]                 following controls sit in the control or menu of that name
  KIND NAME [hidden] ["item" "item" ...]

  KIND is one of: bar panel label check button toolbutton edit combo checkgroup radiogroup image
  slider spin item menu popup tray filedialog (menu: a top-level menu
  of the menu bar; popup: a context menu). A control that the window's code already made is not made
  again; the design only adds what is missing.

Page rows say how a page lays its controls out, top to bottom, in the container's section; a page
that has rows shows each caption in the row of the controls it names:

  title LABEL                 the page's title, in its title bar
  heading LABEL               a heading over the rows that follow, up to the next heading
  row CAPTION CONTROL...      a caption and, beside it, the controls it names
  above CAPTION CONTROL...    a caption and, below it, the controls it names
  own CONTROL...              controls that carry their own text (check boxes, buttons, links,
                              notes), side by side in one row

Text map files (*.texts) say what the texts of the chosen language put on those controls, in the
order the lines are applied:

  NAME caption VALUE          caption of a label, button, check box, group or menu item
  NAME text VALUE             shown text of a combo box or edit field
  NAME hint VALUE             hover hint (tray icon: its tooltip)
  NAME title VALUE            title of a file dialog
  NAME hide                   hides the control or menu item
  NAME clear                  empties a list (and the shown text of a combo box)
  NAME add VALUE              appends an item
  NAME item N VALUE           replaces the item at position N (the design must hold it)
  NAME index N                selects item N
  NAME dropdown N             drop-down count of a combo box
  NAME check N 0|1            ticks or unticks item N of a check group

  VALUE is one or more parts joined by " + ": a text number of the language table, a literal in
  double quotes (backslash escapes \\ and \"), or crlf (a line break). A leading "caps" turns ASCII
  letters a to z of the whole value to capitals.

Usage: gen-main-window.py --cpp OUT FILE...   (design and text map files, in order)
"""

import argparse
import pathlib
import re
import sys

KINDS = {
    "bar": "Bar",
    "panel": "Panel",
    "label": "Label",
    "check": "Check",
    "button": "Button",
    "toolbutton": "ToolButton",
    "edit": "Edit",
    "combo": "Combo",
    "checkgroup": "CheckGroup",
    "radiogroup": "RadioGroup",
    "image": "Image",
    "slider": "Slider",
    "item": "MenuItem",
    "menu": "Menu",
    "popup": "Popup",
    "tray": "Tray",
    "filedialog": "FileDialog",
    "spin": "Spin",
}
LIST_KINDS = {"combo", "checkgroup", "radiogroup"}
ROW_KINDS = {"title": "Title", "heading": "Heading", "row": "Beside", "above": "Above", "own": "Own"}
TEXT_COUNT = 1279

NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
LITERAL = r'"(?:[^"\\]|\\.)*"'
TOKEN = re.compile(r"\s*(" + LITERAL + r"|\S+)")


class DataError(Exception):
    pass


def tokens(text):
    out, pos = [], 0
    text = text.rstrip()
    while pos < len(text):
        match = TOKEN.match(text, pos)
        if not match:
            raise DataError(f"cannot read {text[pos:]!r}")
        out.append(match.group(1))
        pos = match.end()
    return out


def unquote(literal):
    body = literal[1:-1]
    return re.sub(r"\\(.)", r"\1", body)


def parse_value(words):
    """A value as (capitals, [(text number, literal), ...])."""
    capitals = False
    if words and words[0] == "caps":
        capitals, words = True, words[1:]
    if not words:
        raise DataError("value missing")
    parts = []
    for i, word in enumerate(words):
        if i % 2 == 1:
            if word != "+":
                raise DataError(f"'+' expected before {word!r}")
            continue
        if word.isdigit():
            number = int(word)
            if not 1 <= number <= TEXT_COUNT:
                raise DataError(f"text {number} out of range")
            parts.append((number, None))
        elif word.startswith('"'):
            parts.append((0, unquote(word)))
        elif word == "crlf":
            parts.append((0, "\n"))
        else:
            raise DataError(f"not a value part: {word!r}")
    if len(words) % 2 == 0:
        raise DataError("value ends with '+'")
    return capitals, parts


def read_row(container, words, rows, placed):
    kind, rest = words[0], words[1:]
    if not rest:
        raise DataError(f"{kind} names no control")
    for name in rest:
        if not NAME.match(name):
            raise DataError(f"bad name {name!r}")
        if name in placed:
            raise DataError(f"{name} has a row already ({placed[name]})")
        placed[name] = container
    if kind in ("title", "heading") and len(rest) != 1:
        raise DataError(f"{kind} names one label")
    if kind in ("row", "above") and len(rest) < 2:
        raise DataError(f"{kind} names a caption and its controls")
    caption = rest[0] if kind in ("title", "heading", "row", "above") else ""
    members = rest[1:] if kind in ("row", "above") else ([] if caption else rest)
    rows.append((container, ROW_KINDS[kind], caption, members))


def read_design(path, controls, names, rows=None, placed=None):
    rows = [] if rows is None else rows
    placed = {} if placed is None else placed
    container = None
    for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
        if not line.strip() or line.startswith("#"):
            continue
        try:
            if line.startswith("["):
                container = line.strip()[1:-1]
                if not NAME.match(container):
                    raise DataError(f"bad container {container!r}")
                continue
            if container is None:
                raise DataError("control before any [container]")
            words = tokens(line)
            if words[0] in ROW_KINDS:
                read_row(container, words, rows, placed)
                continue
            kind, name, rest = words[0], words[1], words[2:]
            if kind not in KINDS:
                raise DataError(f"unknown kind {kind!r}")
            if not NAME.match(name):
                raise DataError(f"bad name {name!r}")
            if name in names:
                raise DataError(f"{name} is designed twice")
            hidden = bool(rest) and rest[0] == "hidden"
            if hidden:
                rest = rest[1:]
            if rest and kind not in LIST_KINDS:
                raise DataError(f"{name}: only lists have items")
            items = [unquote(word) for word in rest]
            if any(not word.startswith('"') for word in rest):
                raise DataError(f"{name}: items are quoted texts")
            names[name] = (kind, len(items))
            controls.append((container, name, kind, hidden, items))
        except (DataError, IndexError) as error:
            sys.exit(f"{path}:{number}: {error}")


def read_texts(path, names, assignments):
    for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
        if not line.strip() or line.startswith("#"):
            continue
        try:
            words = tokens(line)
            name, prop, rest = words[0], words[1], words[2:]
            if name not in names:
                raise DataError(f"{name} is in no design file")
            kind, design_items = names[name]
            index, value = -1, None
            if prop in ("caption", "text", "hint", "title", "add"):
                value = parse_value(rest)
            elif prop in ("hide", "clear"):
                if rest:
                    raise DataError(f"{prop} takes nothing")
            elif prop in ("item", "index", "dropdown"):
                index = int(rest[0])
                if prop == "item":
                    value = parse_value(rest[1:])
                    if index >= design_items:
                        raise DataError(f"{name} has {design_items} design items, not {index + 1}")
            elif prop == "check":
                index = int(rest[0])
                value = (False, [(0, "1" if rest[1] == "1" else "0")])
            else:
                raise DataError(f"unknown property {prop!r}")
            if prop in ("clear", "add", "item", "index", "dropdown", "check") and kind not in LIST_KINDS:
                raise DataError(f"{name} is no list")
            assignments.append((name, prop, index, value))
        except (DataError, IndexError, ValueError) as error:
            sys.exit(f"{path}:{number}: {error}")


def literal(text):
    out = text.replace("\\", "\\\\").replace('"', '\\"').replace("\r", "\\r").replace("\n", "\\n")
    return '"' + out + '"'


def cpp_source(controls, assignments, sources, rows=()):
    items, parts, targets, target_index = [], [], [], {}
    lines = [
        "// Written by scripts/gen-main-window.py from "
        + ", ".join(sources)
        + ": edit those, not this file.",
        '#include "app/frame/MainWindowDesignData.h"',
        "",
        "namespace main_window_design {",
        "",
        "namespace {",
        "",
        "constexpr DesignControl kControls[] = {",
    ]
    for container, name, kind, hidden, control_items in controls:
        lines.append(
            f"    {{{literal(container)}, {literal(name)}, Kind::{KINDS[kind]}, "
            f"{'true' if hidden else 'false'}, {len(items)}, {len(control_items)}}},"
        )
        items.extend(control_items)
    lines += ["};", "", "constexpr const char* kItems[] = {"]
    lines += [f"    {literal(item)}," for item in items] or ['    "",']
    lines += ["};", "", "constexpr TextAssignment kAssignments[] = {"]
    props = {
        "caption": "Caption",
        "text": "Text",
        "hint": "Hint",
        "title": "Title",
        "hide": "Hide",
        "clear": "Clear",
        "add": "Add",
        "item": "Item",
        "index": "Index",
        "dropdown": "DropDownCount",
        "check": "Check",
    }
    for name, prop, index, value in assignments:
        if name not in target_index:
            target_index[name] = len(targets)
            targets.append(name)
        capitals, value_parts = value if value else (False, [])
        lines.append(
            f"    {{{target_index[name]}, Property::{props[prop]}, {index}, "
            f"{'true' if capitals else 'false'}, {len(parts)}, {len(value_parts)}}},"
        )
        parts.extend(value_parts)
    lines += ["};", "", "constexpr ValuePart kParts[] = {"]
    lines += [
        f"    {{{number}, {literal(text) if text is not None else 'nullptr'}}}," for number, text in parts
    ] or ["    {0, nullptr},"]
    lines += ["};", "", "constexpr const char* kTargets[] = {"]
    lines += [f"    {literal(name)}," for name in targets]
    row_controls = []
    lines += ["};", "", "constexpr DesignRow kRows[] = {"]
    for container, kind, caption, members in rows:
        lines.append(
            f"    {{{literal(container)}, RowKind::{kind}, {literal(caption)}, "
            f"{len(row_controls)}, {len(members)}}},"
        )
        row_controls.extend(members)
    lines += ['    {"", RowKind::Own, "", 0, 0},'] if not rows else []
    lines += ["};", "", "constexpr const char* kRowControls[] = {"]
    lines += [f"    {literal(name)}," for name in row_controls] or ['    "",']
    lines += [
        "};",
        "",
        "} // namespace",
        "",
        "std::span<const DesignControl> Controls() { return kControls; }",
        "std::span<const char* const> Items() { return kItems; }",
        "std::span<const TextAssignment> Assignments() { return kAssignments; }",
        "std::span<const ValuePart> Parts() { return kParts; }",
        "std::span<const char* const> Targets() { return kTargets; }",
        "std::span<const DesignRow> Rows() { return std::span(kRows).first(%d); }" % len(rows),
        "std::span<const char* const> RowControls() { return kRowControls; }",
        "",
        "} // namespace main_window_design",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cpp", required=True, type=pathlib.Path)
    parser.add_argument("files", nargs="+", type=pathlib.Path)
    args = parser.parse_args()
    controls, names, assignments, rows, placed = [], {}, [], [], {}
    for path in args.files:
        if path.suffix == ".design":
            read_design(path, controls, names, rows, placed)
    for path in args.files:
        if path.suffix == ".texts":
            read_texts(path, names, assignments)
    source = cpp_source(controls, assignments, [path.name for path in args.files], rows)
    if not args.cpp.exists() or args.cpp.read_text(encoding="utf-8") != source:
        args.cpp.write_text(source, encoding="utf-8")


if __name__ == "__main__":
    main()
