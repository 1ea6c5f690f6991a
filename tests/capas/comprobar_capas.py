#!/usr/bin/env python3
"""The layering of the build: no logic library may reach Qt Widgets.

Usage: comprobar_capas.py BUILD_DIR

Reads BUILD_DIR/capas.json (written by cmake/Capas.cmake), the compilation
database and ninja's record of the headers every object included, and fails
(exit 1, one line per fault) when a logic library
- links Qt Widgets, directly or through the libraries it links;
- is compiled with Qt Widgets' usage requirements (QT_WIDGETS_LIB);
- has a source that includes a widget header: one of Qt's widget modules,
  or a header of a forms library.
"""
import json
import os
import re
import subprocess
import sys

MODULOS_CON_WIDGETS = ("Widgets", "PrintSupport", "Charts", "OpenGLWidgets", "MultimediaWidgets",
                       "SvgWidgets", "QuickWidgets", "UiTools", "Designer")
CARPETA_WIDGETS = re.compile(r"/Qt(%s)/" % "|".join(MODULOS_CON_WIDGETS))
TARGET_WIDGETS = re.compile(r"^Qt[0-9]*::(%s)$" % "|".join(MODULOS_CON_WIDGETS))
DEFINICION_WIDGETS = re.compile(r"-DQT_(WIDGETS|PRINTSUPPORT|CHARTS)_LIB\b")


def objetos_por_biblioteca(construccion, bibliotecas):
    with open(os.path.join(construccion, "compile_commands.json"), encoding="utf-8") as f:
        entradas = json.load(f)
    por_biblioteca = {b: [] for b in bibliotecas}
    for e in entradas:
        if "output" not in e:
            m = re.search(r"\s-o\s+(\S+)", e.get("command", ""))
            e["output"] = m.group(1) if m else ""
        salida = e["output"]
        for b in bibliotecas:
            if "CMakeFiles/%s.dir/" % b in salida:
                por_biblioteca[b].append(e)
    return por_biblioteca


def cabeceras_incluidas(construccion, objetos):
    """Every header ninja recorded for the objects, by object."""
    if not objetos:
        return {}
    salida = subprocess.run(["ninja", "-C", construccion, "-t", "deps"] + objetos, check=True,
                            capture_output=True, text=True).stdout
    resultado = {}
    actual = None
    for linea in salida.splitlines():
        if linea and not linea.startswith(" "):
            actual = linea.split(":")[0]
            resultado[actual] = []
        elif linea.strip() and actual:
            resultado[actual].append(os.path.normpath(os.path.join(construccion, linea.strip())))
    return resultado


def main():
    construccion = os.path.abspath(sys.argv[1])
    with open(os.path.join(construccion, "capas.json"), encoding="utf-8") as f:
        capas = json.load(f)
    cabeceras_formas = {}
    for forma, datos in capas["formas"].items():
        for fuente in datos["fuentes"]:
            if fuente.endswith(".h"):
                cabeceras_formas[os.path.normpath(fuente)] = forma

    fallos = []
    logica = capas["logica"]
    objetos = objetos_por_biblioteca(construccion, logica.keys())
    for biblioteca, datos in logica.items():
        for enlace in datos["enlaces"]:
            if TARGET_WIDGETS.match(enlace):
                fallos.append("%s enlaza %s" % (biblioteca, enlace))
        entradas = objetos[biblioteca]
        for e in entradas:
            if DEFINICION_WIDGETS.search(e.get("command", "")):
                fallos.append("%s compila %s con Qt Widgets" % (biblioteca, e["file"]))
        incluidas = cabeceras_incluidas(construccion, [e["output"] for e in entradas])
        fuente_de = {e["output"]: e["file"] for e in entradas}
        for objeto, cabeceras in sorted(incluidas.items()):
            for cabecera in cabeceras:
                if CARPETA_WIDGETS.search(cabecera):
                    fallos.append("%s: %s incluye %s" % (biblioteca, fuente_de.get(objeto, objeto), cabecera))
                    break
                if cabecera in cabeceras_formas:
                    fallos.append("%s: %s incluye %s, de la biblioteca de formas %s"
                                  % (biblioteca, fuente_de.get(objeto, objeto), cabecera, cabeceras_formas[cabecera]))
                    break
        if datos["fuentes"] and not entradas:
            fallos.append("%s: no hay objetos compilados en %s" % (biblioteca, construccion))

    for f in fallos:
        print("capa de lógica con ventanas: " + f)
    print("%d bibliotecas de lógica revisadas, %d fallos" % (len(logica), len(fallos)))
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
