#!/usr/bin/env python3
"""Writes the built-in English text table and the shipped English language file.

Both come from one data file (src/i18n/default-texts.txt), so a fix to a text is a fix there:
  --cpp FILE            the C++ source of the built-in table
  --language-file FILE  a language file carrying the texts of its format (the first
                        LANGUAGE_FILE_TEXT_COUNT; the later ones are built in only)
The task window's own group comes from src/i18n/launcher-texts.txt the same way:
  --launcher-cpp FILE   the C++ source of its built-in table

Without any output option it rewrites res/share/lang/default.txt of the repository.
"""

import argparse
import pathlib
import re
import sys

TEXT_COUNT = 1280
# The texts a language file carries in its main group (the file's format); the later ones are
# built in only.
LANGUAGE_FILE_TEXT_COUNT = 1274

LANGUAGE_FILE_MAGIC = "=== Tessaro language file ==="
TEXT_GROUP_HEADER = "=== Tessaro text group ==="
TEXT_GROUP_END = "=== end Tessaro text group ==="
LAUNCHER_TEXT_COUNT = 116
LAUNCHER_GROUP_HEADER = "=== KivLauncher text group ==="
LAUNCHER_GROUP_END = "=== end KivLauncher text group ==="

# Lines 2 to 6 of the language file: free text shown on the About page.
INFO_LINES = [
    "English",
    "Built-in English texts of Tessaro",
    "Written from the program's own text table by scripts/gen-language-table.py",
    "Keys before the colons are the text numbers; only the position of a line counts",
    "Copy this file under a new name to start a translation",
]

ENTRY = re.compile(r'^(\d+): "(.*)"$')


def read_texts(path, count=TEXT_COUNT):
    texts = []
    for line_number, line in enumerate(path.read_text(encoding="ascii").split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        match = ENTRY.match(line)
        if not match:
            sys.exit(f"{path}:{line_number}: not 'number: \"text\"'")
        number, text = int(match.group(1)), match.group(2)
        if number != len(texts) + 1:
            sys.exit(f"{path}:{line_number}: text {number} where {len(texts) + 1} was expected")
        if not text or any(not (" " <= c <= "~") for c in text):
            sys.exit(f"{path}:{line_number}: text {number} is empty or not printable ASCII")
        texts.append(text)
    if len(texts) != count:
        sys.exit(f"{path}: {len(texts)} texts, {count} expected")
    return texts


def cpp_literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def cpp_source(texts, data_name):
    lines = [
        f"// Written by scripts/gen-language-table.py from {data_name}: edit that file, not this one.",
        '#include "i18n/LanguageTexts.h"',
        "",
        "#include <array>",
        "",
        "namespace {",
        "",
        "constexpr std::array<std::string_view, kLanguageTextCount> kDefaultEnglishTexts = {",
    ]
    lines += [f"    {cpp_literal(text)}," for text in texts]
    lines += [
        "};",
        "",
        "} // namespace",
        "",
        "std::string_view DefaultEnglishText(int number) {",
        "    return kDefaultEnglishTexts.at(static_cast<size_t>(number - 1));",
        "}",
        "",
    ]
    return "\n".join(lines)


def launcher_cpp_source(texts, data_name):
    lines = [
        f"// Written by scripts/gen-language-table.py from {data_name}: edit that file, not this one.",
        '#include "i18n/LauncherTextTable.h"',
        "",
        "#include <array>",
        "",
        "namespace {",
        "",
        "constexpr std::array<std::string_view, kLauncherTextCount> kDefaultLauncherTexts = {",
    ]
    lines += [f"    {cpp_literal(text)}," for text in texts]
    lines += [
        "};",
        "",
        "} // namespace",
        "",
        "std::string_view DefaultLauncherText(int number) {",
        "    return kDefaultLauncherTexts.at(static_cast<size_t>(number - 1));",
        "}",
        "",
    ]
    return "\n".join(lines)


def language_file(texts, launcher_texts):
    lines = [LANGUAGE_FILE_MAGIC, *INFO_LINES, "", TEXT_GROUP_HEADER, ""]
    lines += [f"{number}: {text}" for number, text in
              enumerate(texts[:LANGUAGE_FILE_TEXT_COUNT], 1)]
    lines += ["", TEXT_GROUP_END]
    lines += ["", LAUNCHER_GROUP_HEADER, ""]
    lines += [f"{number}: {text}" for number, text in enumerate(launcher_texts, 1)]
    lines += ["", LAUNCHER_GROUP_END]
    return "\n".join(lines) + "\n"


def write(path, content):
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(content.encode("ascii"))


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--texts", default=root / "src/i18n/default-texts.txt", type=pathlib.Path)
    parser.add_argument("--launcher-texts", default=root / "src/i18n/launcher-texts.txt",
                        type=pathlib.Path)
    parser.add_argument("--cpp")
    parser.add_argument("--launcher-cpp")
    parser.add_argument("--language-file")
    args = parser.parse_args()

    texts = read_texts(args.texts)
    launcher_texts = read_texts(args.launcher_texts, LAUNCHER_TEXT_COUNT)
    if args.cpp is None and args.language_file is None and args.launcher_cpp is None:
        args.language_file = root / "res/share/lang/default.txt"
    if args.cpp is not None:
        write(args.cpp, cpp_source(texts, args.texts.name))
    if args.launcher_cpp is not None:
        write(args.launcher_cpp, launcher_cpp_source(launcher_texts, args.launcher_texts.name))
    if args.language_file is not None:
        write(args.language_file, language_file(texts, launcher_texts))


if __name__ == "__main__":
    main()
