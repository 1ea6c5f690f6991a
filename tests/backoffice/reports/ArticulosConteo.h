#pragma once
// The articles of the count list tests: two classifications; Tornillo
// (stock −2) and Tuerca (0) in FERRETERIA, Jabon (5) in ASEO, each with its
// reference, location and barcode, all of unit 91, the stock of 2026.
#include <QString>
#include <QStringList>

namespace prueba {

inline QStringList SentenciasArticulosConteo() {
    QStringList s{
        QStringLiteral("UPDATE OR INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA) VALUES (91, 'UNIDAD', 'UND') "
                       "MATCHING (CODIGO)"),
        QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"),
        QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'FERRETERIA', 1)"),
        QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('02', 'ASEO', 1)")};
    for (const char* p : {"(1, 'Tornillo', 'REF-1', 'A-1', '7701234567897', '01')",
                          "(2, 'Tuerca', 'REF-2', 'A-2', '7701234567880', '01')",
                          "(3, 'Jabon', 'REF-3', 'B-1', '7701234567873', '02')"})
        s << QStringLiteral(
                 "INSERT INTO PRODUCTO (CODIGO, NOMBRE, REFERENCIA, UBICACION, CODIGO_BARRAS, "
                 "CLASIFICACION, SUBCODIGO) VALUES ") +
                 QString::fromLatin1(p).replace(QStringLiteral(")"), QStringLiteral(", 91)"));
    for (const char* saldo : {"(1, 91, 2026, -2)", "(3, 91, 2026, 5)"})
        s << QStringLiteral("INSERT INTO SALDOS_INVENTARIO (CODIGO, SUBCODIGO, PERIODO, SALDO_INICIAL) VALUES ") +
                 QLatin1String(saldo);
    return s;
}

}  // namespace prueba
