#!/usr/bin/python3
# Writes usuarios.xlsx: two users of the user import (42 columns, no header,
# the hidden marker's column empty), as a spreadsheet the user export
# could have written. Needs python3-openpyxl (Debian). Run from this folder.
import openpyxl

COLUMNAS = 42
FILAS = [
    {1: 30, 2: "1030", 3: "C", 4: "MARIA", 5: "Clave.30", 6: "MARIA", 7: "LOPEZ", 12: "F", 13: "S",
     14: "Cajero", 16: 50000, 19: "S", 22: 1, 26: 1, 27: 0},
    {1: 31, 2: "1031", 4: "LUIS", 5: "otra-31", 6: "LUIS", 7: "ROJAS", 14: "Supervisor"},
]

libro = openpyxl.Workbook()
hoja = libro.active
hoja.title = "Usuarios"
for r, fila in enumerate(FILAS, start=1):
    for c in range(1, COLUMNAS + 1):
        if c in fila:
            hoja.cell(row=r, column=c, value=fila[c])
libro.save("usuarios.xlsx")
