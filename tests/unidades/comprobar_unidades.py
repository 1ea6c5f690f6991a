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

With the checkout's folder it also reads the headers of the code itself: a
name two headers define at namespace scope (an inline constant, a type) with
different text meets in every program that includes both sources' users, and
there one of the two takes the other's value without a word (two messages of
one name, say). The same definition written alike in two headers is let be.

    comprobar_unidades.py BUILD_DIR [CTAGS [SOURCE_DIR]]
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


def etiquetas(ctags, archivos):
    """Universal Ctags' tags of every file, by file: one run for them all."""
    salida = subprocess.run([ctags, "--output-format=json", "--fields=+nKEe", "--extras=-q", "--language-force=C++",
                             "-f", "-", "-L", "-"], input="\n".join(archivos), capture_output=True, text=True,
                            check=True).stdout
    por_archivo = collections.defaultdict(list)
    for linea in salida.splitlines():
        t = json.loads(linea)
        if t.get("_type") == "tag":
            por_archivo[t["path"]].append(t)
    return por_archivo


def locales(marcas):
    """The names a source defines at file scope (its tags), each with its line."""
    nombres = {}
    for t in marcas:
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


def compartidos(ctags, raiz):
    """Names two of the code's headers define at namespace scope apart."""
    donde = collections.defaultdict(dict)
    encabezados = []
    for carpeta, subcarpetas, archivos in os.walk(raiz):
        subcarpetas[:] = [c for c in subcarpetas if not c.startswith(".") and c not in ("tests", "bench", "fuzz")
                          and not os.path.exists(os.path.join(carpeta, c, "CMakeCache.txt"))]
        encabezados += [os.path.join(carpeta, a) for a in archivos if a.endswith(".h")]
    marcas = etiquetas(ctags, encabezados)
    for ruta in sorted(encabezados):
        with open(ruta, encoding="utf-8") as f:
            lineas = f.read().splitlines()
        for t in marcas.get(ruta, []):
            alcance = t.get("scope", "")
            if (t.get("kind") not in CLASES - {"function"} or "__anon" in alcance
                    or (alcance and t.get("scopeKind") != "namespace")):
                continue
            nombre = "::".join(filter(None, [alcance, t["name"]]))
            # The definition's text: to its end, or a variable's to its ';'.
            desde = t.get("line", 1) - 1
            hasta = t.get("end", desde + 1)
            while hasta < len(lineas) and ";" not in lineas[hasta - 1]:
                hasta += 1
            texto = " ".join(l.strip() for l in lineas[desde:hasta])
            donde[nombre].setdefault(texto, []).append("%s:%s" % (os.path.relpath(ruta, raiz),
                                                                                  t.get("line", 0)))
    return ["%s en %s" % (nombre, ", ".join(sum(textos.values(), [])))
            for nombre, textos in sorted(donde.items()) if len(textos) > 1]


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
    marcas = etiquetas(ctags, sorted({f for _, fuentes in grupos for f in fuentes}))
    for grupo, fuentes in sorted(grupos):
        donde = collections.defaultdict(list)
        for fuente in fuentes:
            for nombre, linea in locales(marcas.get(fuente, [])).items():
                donde[nombre].append("%s:%s" % (os.path.relpath(fuente), linea))
        for nombre, lugares in sorted(donde.items()):
            if len(lugares) > 1:
                choques.append("%s: %s en %s" % (grupo, nombre, ", ".join(lugares)))
    for c in choques:
        print(c)
    print("%d grupos, %d nombres locales repetidos en un grupo" % (len(grupos), len(choques)))
    dobles = compartidos(ctags, sys.argv[3]) if len(sys.argv) > 3 else []
    for d in dobles:
        print(d)
    if len(sys.argv) > 3:
        print("%d nombres definidos distinto en dos encabezados" % len(dobles))
    return 1 if choques or dobles else 0


if __name__ == "__main__":
    sys.exit(main())
