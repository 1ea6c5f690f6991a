#!/usr/bin/env python3
"""The file-local names of the unity builds.

A unity build compiles a target's sources a few at a time as one file
(CMakeLists.txt, quorvi_unidades), so two of them that define the same name
at file scope (in an anonymous namespace, or static) meet: with the same
signature the group fails to build, with another one a call in one source may
bind to the other source's function without a word. This check reads the
groups the build made (<target>.dir/Unity/unity_*.cxx), lists every source's
file-local names with Universal Ctags and fails when two sources of one group
define the same one. The groups follow the target's list of sources, so a
source added or removed moves others into new company: the check runs after
every build.

    comprobar_unidades.py BUILD_DIR [CTAGS]
"""
import collections
import json
import os
import re
import shutil
import subprocess
import sys

INCLUYE = re.compile(r'^#include "(.+)"$', re.M)
# What a file-local definition may be: a function, a variable or constant, a
# type (class, struct, union, enum, alias).
CLASES = {"function", "variable", "class", "struct", "union", "enum", "typedef", "alias"}


def locales(ctags, fuente):
    """The names fuente defines at file scope, each with its line."""
    salida = subprocess.run([ctags, "--output-format=json", "--fields=+nKE", "--extras=-q", "--language-force=C++",
                             "-f", "-", fuente], capture_output=True, text=True, check=True).stdout
    nombres = {}
    for linea in salida.splitlines():
        t = json.loads(linea)
        # GoogleTest's TEST, TEST_F... at file scope read as functions (a
        # one-letter name is a helper's); its printers (PrintTo) are
        # overloads by the test's own types.
        if (t.get("kind") not in CLASES or (len(t["name"]) > 1 and re.fullmatch(r"[A-Z_]+", t["name"]))
                or t["name"] == "PrintTo"):
            continue
        alcance = t.get("scope", "")
        ultimo = alcance.split("::")[-1] if alcance else ""
        anonimo = ultimo.startswith("__anon") and t.get("scopeKind") == "namespace"
        estatico = not alcance and "fileScope" in t.get("extras", "")
        if anonimo or estatico:
            # A name in an anonymous namespace inside a named one meets
            # only the same name under that named namespace.
            nombre = "::".join([p for p in alcance.split("::") if not p.startswith("__anon")] + [t["name"]])
            nombres.setdefault(nombre, t.get("line", 0))
    return nombres


def main():
    build = sys.argv[1]
    ctags = sys.argv[2] if len(sys.argv) > 2 else "ctags"
    grupos = []
    for raiz, _, archivos in os.walk(build):
        if os.path.basename(raiz) != "Unity":
            continue
        objetivo = os.path.basename(os.path.dirname(raiz)).removesuffix(".dir")
        for a in sorted(archivos):
            if a.startswith("unity_") and a.endswith(".cxx"):
                with open(os.path.join(raiz, a), encoding="utf-8") as f:
                    grupos.append(("%s/%s" % (objetivo, a), INCLUYE.findall(f.read())))
    if not grupos:
        print("sin grupos de compilación en " + build)
        return 77
    if not ctags or not shutil.which(ctags):
        print("sin Universal Ctags")
        return 77
    choques = []
    for grupo, fuentes in sorted(grupos):
        donde = collections.defaultdict(list)
        for fuente in fuentes:
            for nombre, linea in locales(ctags, fuente).items():
                donde[nombre].append("%s:%s" % (os.path.relpath(fuente), linea))
        for nombre, lugares in sorted(donde.items()):
            if len(lugares) > 1:
                choques.append("%s: %s en %s" % (grupo, nombre, ", ".join(lugares)))
    for c in choques:
        print(c)
    print("%d grupos, %d nombres locales repetidos en un grupo" % (len(grupos), len(choques)))
    return 1 if choques else 0


if __name__ == "__main__":
    sys.exit(main())
