#!/usr/bin/env python3
"""Writes the .xls fixtures whose cells the reader must take from the
records themselves: varios.xls (BIFF8: shared strings continued in a
CONTINUE record, RK and MULRK values, a formula's text and number results,
booleans, an error, dates in the 1904 system by a custom format) and
varios_biff5.xls (BIFF5: 8-bit labels, a Windows-1252 letter). Run it from
this folder; the files are kept in the tree."""
import struct


def registro(tipo, datos=b""):
    return struct.pack("<HH", tipo, len(datos)) + datos


def texto8(s, cuenta=2):
    """A BIFF8 text: its count, flags and UTF-16 characters."""
    b = s.encode("utf-16-le")
    return struct.pack("<H" if cuenta == 2 else "<B", len(s)) + b"\x01" + b


def rk_entero(n):
    return (n << 2) | 0x02


def rk_centesimas(n):
    return (n << 2) | 0x03


def libro_biff8():
    # Globals: BOF, 1904 system, FORMAT 164 "dd/mm/yyyy", XFs (0: general, 1: the date), SST, BOUNDSHEET.
    globales = []
    globales.append(registro(0x0809, struct.pack("<HHHHII", 0x0600, 0x0005, 0x0DBB, 0x07CC, 0, 0x06)))
    globales.append(registro(0x0022, struct.pack("<H", 1)))
    globales.append(registro(0x041E, struct.pack("<H", 164) + texto8("dd/mm/yyyy")))
    xf = struct.pack("<HHHBBBBIIH", 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0x20C0)
    xf_fecha = struct.pack("<HHHBBBBIIH", 0, 164, 1, 0x20, 0, 0, 0, 0, 0, 0x20C0)
    globales.append(registro(0x00E0, xf))
    globales.append(registro(0x00E0, xf_fecha))
    # SST of three strings, the second cut between two records (a new flags
    # byte opens the continuation, the characters go on compressed).
    s0 = texto8("Código")
    s1a = struct.pack("<H", 10) + b"\x01" + "Muñe".encode("utf-16-le")
    s1b = b"\x00" + b"quitos"
    s2 = texto8("  Fin  ")
    globales.append(registro(0x00FC, struct.pack("<II", 3, 3) + s0 + s1a))
    globales.append(registro(0x003C, s1b + s2))
    bs_pos = sum(len(r) for r in globales)
    boundsheet_sin_pos = registro(0x0085, struct.pack("<IBB", 0, 0, 0) + struct.pack("<B", 4) + b"\x00" + b"Hoja")
    eof = registro(0x000A)
    inicio_hoja = bs_pos + len(boundsheet_sin_pos) + len(eof)
    globales.append(registro(0x0085, struct.pack("<IBB", inicio_hoja, 0, 0) + struct.pack("<B", 4) + b"\x00" + b"Hoja"))
    globales.append(eof)
    hoja = [registro(0x0809, struct.pack("<HHHHII", 0x0600, 0x0010, 0x0DBB, 0x07CC, 0, 0x06))]
    hoja.append(registro(0x0200, struct.pack("<IIHHH", 0, 4, 0, 5, 0)))
    # Row 0: LABELSST 0, LABELSST 1, LABELSST 2
    for c in range(3):
        hoja.append(registro(0x00FD, struct.pack("<HHHI", 0, c, 0, c)))
    # Row 1: MULRK from column 1: 7, 12.5 (in hundredths 1250), then an RK at column 4: -3
    hoja.append(registro(0x00BD, struct.pack("<HH", 1, 1) + struct.pack("<HI", 0, rk_entero(7))
                         + struct.pack("<HI", 0, rk_centesimas(1250)) + struct.pack("<H", 2)))
    hoja.append(registro(0x027E, struct.pack("<HHHI", 1, 4, 0, rk_entero(-3) & 0xFFFFFFFF)))
    # Row 2: FORMULA with a text result (then STRING), a number result, a boolean TRUE, an error.
    formula = lambda fila, col, resultado: registro(0x0006, struct.pack("<HHH", fila, col, 0) + resultado + struct.pack("<HIH", 0, 0, 0))
    hoja.append(formula(2, 0, b"\x00" + b"\x00" * 5 + b"\xff\xff"))
    hoja.append(registro(0x0207, texto8("de fórmula")))
    hoja.append(formula(2, 1, struct.pack("<d", 2.25)))
    hoja.append(registro(0x0205, struct.pack("<HHHBB", 2, 2, 0, 1, 0)))
    hoja.append(registro(0x0205, struct.pack("<HHHBB", 2, 3, 0, 0x07, 1)))
    # Row 3: a date of the 1904 system (42538 days after 1 January 1904 is
    # 18 June 2020), a blank, a plain number.
    hoja.append(registro(0x0203, struct.pack("<HHHd", 3, 0, 1, 42538.0)))
    hoja.append(registro(0x0201, struct.pack("<HHH", 3, 1, 0)))
    hoja.append(registro(0x0203, struct.pack("<HHHd", 3, 2, 0, 99.5)))
    hoja.append(eof)
    return b"".join(globales) + b"".join(hoja)


def libro_biff5():
    globales = [registro(0x0809, struct.pack("<HHHH", 0x0500, 0x0005, 0x0DBB, 0x07CC))]
    eof = registro(0x000A)
    nombre = b"Hoja"
    bs = lambda pos: registro(0x0085, struct.pack("<IBB", pos, 0, 0) + struct.pack("<B", len(nombre)) + nombre)
    inicio = sum(len(r) for r in globales) + len(bs(0)) + len(eof)
    globales.append(bs(inicio))
    globales.append(eof)
    hoja = [registro(0x0809, struct.pack("<HHHH", 0x0500, 0x0010, 0x0DBB, 0x07CC))]
    hoja.append(registro(0x0200, struct.pack("<HHHHH", 0, 2, 0, 2, 0)))
    etiqueta = "Núñez".encode("cp1252")
    hoja.append(registro(0x0204, struct.pack("<HHHH", 0, 0, 0, len(etiqueta)) + etiqueta))
    hoja.append(registro(0x027E, struct.pack("<HHHI", 0, 1, 0, rk_entero(42))))
    hoja.append(registro(0x0204, struct.pack("<HHHH", 1, 1, 0, 3) + b"dos"))
    hoja.append(eof)
    return b"".join(globales) + b"".join(hoja)


def compuesto(libro, nombre):
    """A compound file of 512-byte sectors: the directory, the stream (at least
    4096 bytes, so outside the mini stream) and its allocation table."""
    libro = libro + b"\x00" * (max(4096, (len(libro) + 511) // 512 * 512) - len(libro))
    datos = len(libro) // 512
    fat = 1
    total = 1 + datos + fat
    assert total <= 128
    cabecera = bytearray(512)
    cabecera[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    struct.pack_into("<HHHHH", cabecera, 24, 0x003E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<I", cabecera, 44, fat)
    struct.pack_into("<I", cabecera, 48, 0)
    struct.pack_into("<I", cabecera, 56, 4096)
    struct.pack_into("<I", cabecera, 60, 0xFFFFFFFE)
    struct.pack_into("<I", cabecera, 64, 0)
    struct.pack_into("<I", cabecera, 68, 0xFFFFFFFE)
    struct.pack_into("<I", cabecera, 72, 0)
    for i in range(109):
        struct.pack_into("<I", cabecera, 76 + 4 * i, 1 + datos if i == 0 else 0xFFFFFFFF)
    directorio = bytearray(512)

    def entrada(e, texto, tipo, hijo, inicio, tam):
        o = e * 128
        b = texto.encode("utf-16-le")
        directorio[o:o + len(b)] = b
        struct.pack_into("<HBB", directorio, o + 64, len(b) + 2, tipo, 1)
        struct.pack_into("<III", directorio, o + 68, 0xFFFFFFFF, 0xFFFFFFFF, hijo)
        struct.pack_into("<II", directorio, o + 116, inicio, tam)

    entrada(0, "Root Entry", 5, 1, 0xFFFFFFFE, 0)
    entrada(1, nombre, 2, 0xFFFFFFFF, 1, len(libro))
    for e in (2, 3):
        struct.pack_into("<III", directorio, e * 128 + 68, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
    tabla = [0xFFFFFFFF] * 128
    tabla[0] = 0xFFFFFFFE
    for s in range(1, datos + 1):
        tabla[s] = 0xFFFFFFFE if s == datos else s + 1
    tabla[1 + datos] = 0xFFFFFFFD
    return bytes(cabecera) + bytes(directorio) + libro + struct.pack("<128I", *tabla)


if __name__ == "__main__":
    with open("varios.xls", "wb") as f:
        f.write(compuesto(libro_biff8(), "Workbook"))
    with open("varios_biff5.xls", "wb") as f:
        f.write(compuesto(libro_biff5(), "Book"))
