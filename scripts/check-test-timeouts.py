#!/usr/bin/env python3
"""Checks that every test CTest knows carries a TIMEOUT of its own: a hang then fails its test
instead of holding the whole run.

usage: check-test-timeouts.py CTEST BUILD_FOLDER"""
import json
import subprocess
import sys


def tests_without_timeout(listing):
    """The names of the tests in ctest's json-v1 listing whose properties set no TIMEOUT."""
    missing = []
    for test in listing.get('tests', []):
        properties = {p.get('name'): p.get('value') for p in test.get('properties', [])}
        timeout = properties.get('TIMEOUT')
        if timeout is None or float(timeout) <= 0:
            missing.append(test.get('name', '?'))
    return missing


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    ctest, build = sys.argv[1], sys.argv[2]
    done = subprocess.run([ctest, '--show-only=json-v1'], cwd=build, capture_output=True,
                          text=True)
    if done.returncode != 0:
        print(done.stderr)
        return 2
    listing = json.loads(done.stdout)
    missing = tests_without_timeout(listing)
    for name in missing:
        print('no timeout: ' + name)
    print('%d tests, %d without a timeout' % (len(listing.get('tests', [])), len(missing)))
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
