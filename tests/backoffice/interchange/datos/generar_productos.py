#!/usr/bin/python3
# Writes productos.txt, productos.csv, productos.xls and productos.xlsx: the
# same three product rows of the product import (53 columns, no header) in
# each kind, numbers as numbers in the sheets. Needs python3-xlwt and
# python3-openpyxl (Debian). Run from this folder.
import csv

COLUMNAS = 53
# column (1-based) -> value; everything else empty
FILAS = [
    {1: 501, 2: 1, 3: "ARROZ, BLANCO", 5: "101", 6: "7700501", 7: "REF-501", 9: 2500.5, 12: 19,
     15: "N", 17: 1, 18: 100, 43: "S", 44: "S", 45: "DIANA", 47: "NIU", 48: "999"},
    {1: 502, 2: 1, 3: "PANELA", 5: "101", 7: "REF-502", 8: "N", 9: 1800, 10: 1750.25, 12: 5,
     34: "S", 35: 2, 36: 12, 53: "N"},
    {1: 503, 2: 2, 3: "CAFÉ NÚÑEZ", 5: "101", 6: "7700503", 7: "REF-503", 9: 12000, 12: 19, 53: "S"},
]


def celdas(fila):
    return [fila.get(c, "") for c in range(1, COLUMNAS + 1)]


def texto(v):
    if isinstance(v, float):
        return repr(v)
    return str(v)


with open("productos.txt", "w", encoding="utf-8", newline="") as f:
    for fila in FILAS:
        f.write(";".join(texto(v) for v in celdas(fila)) + "\r\n")

with open("productos.csv", "w", encoding="utf-8", newline="") as f:
    w = csv.writer(f, lineterminator="\r\n")
    for fila in FILAS:
        w.writerow([texto(v) for v in celdas(fila)])

import xlwt  # noqa: E402

libro = xlwt.Workbook(encoding="utf-8")
hoja = libro.add_sheet("Productos")
for r, fila in enumerate(FILAS):
    for c, v in enumerate(celdas(fila)):
        if v != "":
            hoja.write(r, c, v)
libro.save("productos.xls")

import openpyxl  # noqa: E402

libro = openpyxl.Workbook()
hoja = libro.active
hoja.title = "Productos"
for r, fila in enumerate(FILAS, start=1):
    for c, v in enumerate(celdas(fila), start=1):
        if v != "":
            hoja.cell(row=r, column=c, value=v)
libro.save("productos.xlsx")
