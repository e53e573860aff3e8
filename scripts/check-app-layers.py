#!/usr/bin/env python3
"""Checks the floor plan of src/app: each wing folder includes only itself, the wings below it and
frame/; frame/ includes no wing; no other folder of src/ includes app/; no wing holds over 50 files.
Includes that still break the order are listed in app-layer-exceptions.txt, one a line, which may
only shrink: a listed include that no longer breaks the order fails the check too.

usage: check-app-layers.py [REPOSITORY]"""
import os
import re
import sys

# Top first: a wing may include the wings after it.
WINGS = ['window', 'teststeps', 'start', 'input', 'settings', 'browser', 'archive', 'extract',
         'jobpages', 'places', 'filetools', 'frame']
MAX_FILES = 50
INCLUDE = re.compile(r'^\s*#\s*include\s+"(app/[^"]+)"', re.M)


def wing_of(path):
    """The wing of a path below app/ ('app/places/X.h' -> 'places'), None when it has none."""
    parts = path.split('/')
    return parts[1] if len(parts) > 2 and parts[0] == 'app' and parts[1] in WINGS else None


def allowed(source_wing, target_wing):
    if target_wing is None:
        return False
    if target_wing == source_wing or target_wing == 'frame':
        return True
    if source_wing == 'frame':
        return False
    return WINGS.index(target_wing) > WINGS.index(source_wing)


def read_exceptions(path):
    listed = set()
    if not os.path.exists(path):
        return listed
    for line in open(path, encoding='utf-8'):
        line = line.split('#', 1)[0].strip()
        if line:
            listed.add(line)
    return listed


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), '..'))
    src = os.path.join(root, 'src')
    exceptions_file = os.path.join(root, 'scripts', 'app-layer-exceptions.txt')
    listed = read_exceptions(exceptions_file)
    failures, broken = [], set()

    for folder, _, files in os.walk(src):
        relative = os.path.relpath(folder, src).replace(os.sep, '/')
        in_app = relative == 'app' or relative.startswith('app/')
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            source = f'{relative}/{name}'
            text = open(os.path.join(folder, name), encoding='utf-8', errors='replace').read()
            source_wing = wing_of(source) if in_app else None
            for target in INCLUDE.findall(text):
                if not in_app:
                    failures.append(f'src/{source}: includes {target} (only src/app includes app/)')
                elif source_wing is None:
                    failures.append(f'src/{source}: lies in no wing folder of src/app')
                    break
                elif not allowed(source_wing, wing_of(target)):
                    line = f'src/{source} -> {target}'
                    broken.add(line)
                    if line not in listed:
                        failures.append(f'{line}: {source_wing}/ may not include it')

    app = os.path.join(src, 'app')
    for wing in sorted(os.listdir(app)):
        path = os.path.join(app, wing)
        if os.path.isdir(path) and wing in WINGS:
            count = len([f for f in os.listdir(path) if os.path.isfile(os.path.join(path, f))])
            if count > MAX_FILES:
                failures.append(f'src/app/{wing}/ holds {count} files (at most {MAX_FILES})')

    for line in sorted(listed - broken):
        failures.append(f'{line}: listed in app-layer-exceptions.txt but no longer breaks the '
                        'order; remove the line')

    for failure in failures:
        print(failure)
    if failures:
        print(f'{len(failures)} problem(s) in the floor plan of src/app')
        return 1
    print(f'src/app keeps its floor plan ({len(listed)} listed exception(s))')
    return 0


if __name__ == '__main__':
    sys.exit(main())
