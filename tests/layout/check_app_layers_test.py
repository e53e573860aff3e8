#!/usr/bin/env python3
"""The floor-plan check on small trees: each kind of break fails it, a clean tree passes."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), '..', '..', 'scripts', 'check-app-layers.py')


def write(root, path, text=''):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as file:
        file.write(text)


def run_check(root):
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout


class FloorPlanCheck(unittest.TestCase):
    def tree(self, files, exceptions=None):
        root = tempfile.mkdtemp()
        self.addCleanup(subprocess.run, ['rm', '-rf', root])
        for path, text in files.items():
            write(root, path, text)
        if exceptions is not None:
            write(root, 'scripts/app-layer-exceptions.txt', exceptions)
        return root

    def test_includes_down_the_order_pass(self):
        root = self.tree({
            'src/app/window/Wire.cpp': '#include "app/places/Tabs.h"\n#include "app/frame/Main.h"\n',
            'src/app/places/Tabs.cpp': '#include "app/filetools/Copy.h"\n',
            'src/app/frame/Main.cpp': '#include "app/frame/Main.h"\n#include "util/X.h"\n',
            'src/util/X.cpp': '#include "util/X.h"\n',
        })
        code, out = run_check(root)
        self.assertEqual(code, 0, out)

    def test_each_break_fails(self):
        cases = {
            'a wing reaching up': {'src/app/places/Tabs.cpp': '#include "app/browser/View.h"\n'},
            'frame reaching a wing': {'src/app/frame/Main.cpp': '#include "app/filetools/Copy.h"\n'},
            'another folder including app': {'src/browser/View.cpp': '#include "app/frame/Main.h"\n'},
            'a file outside the wings': {'src/app/Loose.cpp': '#include "app/frame/Main.h"\n'},
            'a wing over fifty files': {f'src/app/input/F{n}.h': '' for n in range(51)},
        }
        for name, files in cases.items():
            with self.subTest(name):
                code, out = run_check(self.tree(files))
                self.assertEqual(code, 1, out)

    def test_listed_break_passes_and_a_stale_line_fails(self):
        files = {'src/app/places/Tabs.cpp': '#include "app/browser/View.h"\n'}
        listed = '# why\nsrc/app/places/Tabs.cpp -> app/browser/View.h\n'
        code, out = run_check(self.tree(files, listed))
        self.assertEqual(code, 0, out)
        files['src/app/places/Tabs.cpp'] = '#include "app/frame/Main.h"\n'
        code, out = run_check(self.tree(files, listed))
        self.assertEqual(code, 1, out)
        self.assertIn('no longer breaks the order', out)


if __name__ == '__main__':
    unittest.main()
