#!/usr/bin/env python3
"""The layout of the code: every tracked C++ file as .clang-format lays it out.

Usage: comprobar_formato.py SOURCE_DIR [CLANG_FORMAT]

Runs clang-format --dry-run --Werror over git ls-files '*.cpp' '*.h' of
SOURCE_DIR and fails (exit 1) naming each file it would change. Exits 77
(the test is skipped) when SOURCE_DIR is no git checkout or git is missing,
when clang-format is missing, or when its major version is not the one the
layout was made with (another version lays some lines out otherwise).
No generated or third-party C++ file is tracked, so none is left out.
"""
import os
import re
import shutil
import subprocess
import sys

VERSION_FORMATO = 14  # clang-format of Debian 12, named in .clang-format
OMITIR = 77


def main():
    fuente = os.path.abspath(sys.argv[1])
    clang_format = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else shutil.which("clang-format")
    git = shutil.which("git")
    if not git:
        print("formato: no hay git; se omite")
        return OMITIR
    listado = subprocess.run([git, "-C", fuente, "ls-files", "-z", "*.cpp", "*.h"], capture_output=True)
    if listado.returncode != 0:
        print("formato: %s no es una copia de git; se omite" % fuente)
        return OMITIR
    archivos = [a for a in listado.stdout.decode("utf-8").split("\0") if a]
    if not clang_format or not os.path.exists(clang_format):
        print("formato: no hay clang-format; se omite")
        return OMITIR
    version = subprocess.run([clang_format, "--version"], capture_output=True, text=True).stdout
    m = re.search(r"version (\d+)\.", version)
    if not m or int(m.group(1)) != VERSION_FORMATO:
        print("formato: %s no es clang-format %d; se omite" % (version.strip(), VERSION_FORMATO))
        return OMITIR

    sin_formato = set()
    for i in range(0, len(archivos), 100):
        lote = archivos[i:i + 100]
        r = subprocess.run([clang_format, "--dry-run", "--Werror"] + lote, cwd=fuente, capture_output=True,
                           text=True)
        if r.returncode != 0:
            for linea in r.stderr.splitlines():
                m = re.match(r"^(.+?):\d+:\d+: (warning|error):", linea)
                if m:
                    sin_formato.add(os.path.relpath(os.path.join(fuente, m.group(1)), fuente))
            if not sin_formato:  # clang-format failed on something else
                print(r.stderr)
                return 1
    for a in sorted(sin_formato):
        print("sin formato: %s (clang-format -i %s)" % (a, a))
    print("%d archivos revisados, %d sin formato" % (len(archivos), len(sin_formato)))
    return 1 if sin_formato else 0


if __name__ == "__main__":
    sys.exit(main())
