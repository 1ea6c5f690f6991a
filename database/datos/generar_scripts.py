#!/usr/bin/env python3
"""Writes the seed scripts made from the published code lists of this folder.

Usage: generar_scripts.py [--comprobar]

- ../sql/territorial.sql: the country, the 33 departments and the
  municipalities (departamentos.csv, municipios.csv) for PAIS, DEPARTAMENTO
  and CIUDAD;
- ../sql/comun_datos.sql: the units of quantity and the payment means
  (unidades_medida.csv, medios_pago.csv) of the common database.

With --comprobar nothing is written: it exits with 1 when a script differs
from what the lists give (the test suite runs it so).

Names go in capitals, as CIUDAD and DEPARTAMENTO keep them. The databases are
Latin-1: the few characters of the lists outside it are replaced by the
table below, and any other one stops the script.
"""
import csv
import os
import sys
import unicodedata

CARPETA = os.path.dirname(os.path.abspath(__file__))
SQL = os.path.join(CARPETA, os.pardir, "sql")

# Running numbers of the municipalities: alphabetical order of the names,
# then these later additions, in this order (DIVIPOLA codes).
AGREGADOS = ("19300", "13490", "23682", "23815")  # GUACHENÉ, NOROSÍ, SAN JOSÉ DE URÉ, TUCHÍN

# Texts of the lists that Latin-1 cannot hold. The description of C85 comes
# garbled in the published list ("reciprocal angstrom").
REEMPLAZOS_TEXTO = {"â € ngstr recíproco “m": "ångström recíproco"}
REEMPLAZOS_CARACTER = {"\u2013": "-", "\u2014": "-", "\u201c": '"', "\u201d": '"', "\u2018": "'", "\u2019": "'"}


def leer(nombre, columnas):
    with open(os.path.join(CARPETA, nombre), encoding="utf-8", newline="") as f:
        filas = list(csv.reader(f, delimiter=";"))
    if not filas or len(filas[0]) != columnas:
        sys.exit("%s: se esperaba una cabecera de %d columnas" % (nombre, columnas))
    for n, fila in enumerate(filas[1:], start=2):
        if len(fila) != columnas:
            sys.exit("%s, línea %d: se esperaban %d columnas" % (nombre, n, columnas))
    return [[c.strip() for c in fila] for fila in filas[1:]]


def latin1(texto, origen):
    texto = REEMPLAZOS_TEXTO.get(texto, texto)
    texto = "".join(REEMPLAZOS_CARACTER.get(c, c) for c in texto)
    try:
        texto.encode("latin-1")
    except UnicodeEncodeError:
        sys.exit("%s: %r tiene caracteres que Latin-1 no admite" % (origen, texto))
    return texto


def literal(texto):
    return "'" + texto.replace("'", "''") + "'"


def clave_alfabetica(nombre):
    # Spanish order: accents do not count, Ñ comes after N.
    clave = []
    for c in nombre:
        if c == "Ñ":
            clave.append("N\uffff")
        else:
            clave.append("".join(b for b in unicodedata.normalize("NFD", c) if not unicodedata.combining(b)))
    return "".join(clave)


def territorial():
    departamentos = leer("departamentos.csv", 2)
    municipios = leer("municipios.csv", 4)
    nombres = {}
    for codigo, nombre in departamentos:
        if len(codigo) != 2 or not codigo.isdigit():
            sys.exit("departamentos.csv: código no válido %r" % codigo)
        nombres[codigo] = latin1(nombre.upper(), "departamentos.csv")
    filas = []
    for dane, nombre, departamento, _ in municipios:
        if len(dane) != 5 or not dane.isdigit() or dane[:2] != departamento or departamento not in nombres:
            sys.exit("municipios.csv: municipio %r con departamento %r" % (dane, departamento))
        filas.append((dane, latin1(nombre.upper(), "municipios.csv"), departamento))
    if len({f[0] for f in filas}) != len(filas):
        sys.exit("municipios.csv: códigos repetidos")
    faltan = set(AGREGADOS) - {f[0] for f in filas}
    if faltan:
        sys.exit("municipios.csv: faltan los municipios agregados %s" % ", ".join(sorted(faltan)))
    ordenadas = sorted((f for f in filas if f[0] not in AGREGADOS), key=lambda f: (clave_alfabetica(f[1]), f[0]))
    ordenadas += sorted((f for f in filas if f[0] in AGREGADOS), key=lambda f: AGREGADOS.index(f[0]))

    lineas = [
        "/* Colombian territorial division by the DANE DIVIPOLA codes: the country,",
        "   its %d departments and %d municipalities. Written by" % (len(departamentos), len(filas)),
        "   database/datos/generar_scripts.py from the lists beside it; change the",
        "   lists, not this file.",
        "",
        "   CIUDAD takes its current columns from the numbered changes and keeps the",
        "   installer's ones: CODIGO, the key, is the DIVIPOLA code as well, which",
        "   the customers' CIUDAD holds. CIU_CODIGO is the running number, the",
        "   names in alphabetical order and the later additions after them.",
        "",
        "   The tables are made first (each only when missing) and every row goes in",
        "   one transaction: a run cut short leaves DEPARTAMENTO empty, and the next",
        "   one, which runs while DEPARTAMENTO has no rows, writes them all again. */",
        "",
        "SET TERM ^ ;",
        "EXECUTE BLOCK AS",
        "BEGIN",
        "    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PAIS')) THEN",
        "        EXECUTE STATEMENT 'CREATE TABLE PAIS (",
        "            PAI_CODIGO VARCHAR(3) NOT NULL,",
        "            PAI_NOMBRE VARCHAR(60) DEFAULT '''',",
        "            CONSTRAINT PK_PAIS PRIMARY KEY (PAI_CODIGO))';",
        "    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DEPARTAMENTO')) THEN",
        "        EXECUTE STATEMENT 'CREATE TABLE DEPARTAMENTO (",
        "            DEP_CODIGO VARCHAR(2) NOT NULL,",
        "            DEP_NOMBRE VARCHAR(60) DEFAULT '''',",
        "            CONSTRAINT PK_DEPARTAMENTO PRIMARY KEY (DEP_CODIGO))';",
        "END^",
        "SET TERM ; ^",
        "COMMIT;",
        "",
        "UPDATE OR INSERT INTO PAIS (PAI_CODIGO, PAI_NOMBRE) VALUES ('169', 'COLOMBIA') MATCHING (PAI_CODIGO);",
        "",
    ]
    for codigo, _ in departamentos:
        lineas.append("UPDATE OR INSERT INTO DEPARTAMENTO (DEP_CODIGO, DEP_NOMBRE) VALUES (%s, %s) MATCHING (DEP_CODIGO);"
                      % (literal(codigo), literal(nombres[codigo])))
    lineas.append("")
    for numero, (dane, nombre, departamento) in enumerate(ordenadas, start=1):
        valores = [dane, nombre, dane, nombres[departamento], str(numero), nombre, dane, departamento,
                   nombres[departamento]]
        lineas.append("UPDATE OR INSERT INTO CIUDAD (CODIGO, NOMBRE, CODIGO_DANE, NOMBRE_DEPARTAMENTO, CIU_CODIGO, "
                      "CIU_NOMBRE, CIU_CODIGO_DANE, CIU_CODIGO_DEPARTAMENTO, CIU_NOMBRE_DEPARTAMENTO)")
        lineas.append("    VALUES (%s) MATCHING (CODIGO);" % ", ".join(literal(v) for v in valores))
    lineas.append("COMMIT;")
    return "\n".join(lineas) + "\n"


def comun_datos():
    unidades = leer("unidades_medida.csv", 2)
    medios = leer("medios_pago.csv", 2)
    for codigo, _ in unidades:
        if not codigo or len(codigo) > 4:
            sys.exit("unidades_medida.csv: código no válido %r" % codigo)
    if len({c for c, _ in medios}) != len(medios) or any(not c or len(c) > 3 for c, _ in medios):
        sys.exit("medios_pago.csv: códigos repetidos o de más de 3 caracteres")
    lineas = [
        "/* The common database's standard catalogs from the published lists: %d" % len(unidades),
        "   units of quantity (UN/ECE Recommendation 20 codes; FUQ_CODE is the",
        "   running number, as some codes appear twice in the list) and %d payment" % len(medios),
        "   means. Written by database/datos/generar_scripts.py; change the lists,",
        "   not this file. The stores copy these rows (CopiarCatalogosEstandar). */",
        "",
    ]
    for numero, (codigo, nombre) in enumerate(unidades, start=1):
        lineas.append("INSERT INTO FEL_UNITS_QUANTITY (FUQ_CODE, FUQ_CODE_UNIT, FUQ_DESCRIPCION, FUQ_ACTIVE, "
                      "FUQ_CREATED_BY_USER) VALUES (%d, %s, %s, 'S', 'N');"
                      % (numero, literal(codigo), literal(latin1(nombre, "unidades_medida.csv"))))
    lineas.append("")
    for codigo, nombre in medios:
        lineas.append("INSERT INTO FEL_PAYMENTMEANS (FPM_CODE, FPM_DESCRIPCION) VALUES (%s, %s);"
                      % (literal(codigo), literal(latin1(nombre, "medios_pago.csv"))))
    lineas.append("COMMIT;")
    return "\n".join(lineas) + "\n"


def main():
    comprobar = sys.argv[1:] == ["--comprobar"]
    if sys.argv[1:] and not comprobar:
        sys.exit(__doc__)
    distintos = []
    for nombre, texto in (("territorial.sql", territorial()), ("comun_datos.sql", comun_datos())):
        ruta = os.path.normpath(os.path.join(SQL, nombre))
        if comprobar:
            try:
                with open(ruta, encoding="utf-8", newline="") as f:
                    actual = f.read()
            except OSError:
                actual = None
            if actual != texto:
                distintos.append(ruta)
        else:
            with open(ruta, "w", encoding="utf-8", newline="\n") as f:
                f.write(texto)
    for ruta in distintos:
        print("%s no corresponde a las listas: corra database/datos/generar_scripts.py" % ruta)
    return 1 if distintos else 0


if __name__ == "__main__":
    sys.exit(main())
