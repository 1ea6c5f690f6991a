#pragma once
// The inventory tests' store: a copy of the shared seeded store with a
// classification, two units' worth of products (ARROZ and PANELA, VAT 19;
// a kit that is never captured), an automatic entry type "EN" of class EB
// with the seeded inventory layout 11, a typed entry type "EM", the exit
// type "SB", and the initial period on 1 January 2020.
#include "platform/Firebird.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QStringList>

namespace prueba {

inline QStringList SentenciasTiendaInventario() {
    return {
        QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 1)"),
        QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NOM_CAR1) VALUES ('5', 'ALIMENTOS', 'MARCA')"),
        QStringLiteral("UPDATE OR INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO) VALUES (1, 'UNIDAD', 'Unidad') "
                       "MATCHING (CODIGO)"),
        QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CODIGO_BARRAS, CLASIFICACION, "
                       "TIPO, TARIFA_IVA, PRECIO_UNITARIO, CAR1) VALUES (100, 1, 'ARROZ', 'R-100', '7700100', '5', "
                       "'N', 19, 3000, 'DIANA')"),
        QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CODIGO_BARRAS, CLASIFICACION, "
                       "TIPO, TARIFA_IVA, PRECIO_UNITARIO) VALUES (101, 1, 'PANELA', 'R-101', '7700101', '5', 'N', 19, "
                       "2000)"),
        QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES (900, 1, "
                       "'ANCHETA', '5', 'K')"),
        QStringLiteral("INSERT INTO LISTA_DOCUMENTOS (TIPO, NOMBRE, CONSECUTIVO, TIPO_DOCUMENTO, AUTOMATICO, "
                       "FORMATO_IMPRESION) VALUES ('EN', 'ENTRADA NORMAL', '00000001', 'EB', 'S', 11)"),
        QStringLiteral("INSERT INTO LISTA_DOCUMENTOS (TIPO, NOMBRE, CONSECUTIVO, TIPO_DOCUMENTO, AUTOMATICO, "
                       "FORMATO_IMPRESION) VALUES ('EM', 'ENTRADA MANUAL', '00000001', 'EB', 'N', NULL)"),
        QStringLiteral("UPDATE PARAMETROS_GENERALES SET PERIODO_INICIAL = '2020-01-01'"),
    };
}

// An entry of PANELA stored directly (its stock for the exits).
inline QString EntradaDirecta(const QString& documento, const QString& fecha, int cantidad) {
    return QStringLiteral(
               "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
               "SUBCODIGO, CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES ('%1', "
               "'%2', 1, 1, 101, 1, 'E', %3, 100, %3 * 100, 'EB', 'PANELA')")
        .arg(documento, fecha)
        .arg(cantidad);
}

// A line of product codigo (subcode 1) stored directly, its value the
// quantity times the price; the database's triggers store an exit negated.
inline QString MovimientoDirecto(const QString& documento, const QDate& fecha, int codigo, const char* clase,
                                 const char* tipo, int cantidad, int precio, int linea = 1) {
    return QStringLiteral(
               "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, "
               "CLASE, "
               "CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES ('%1', '%2', 1, %8, %3, 1, '%4', %5, %6, "
               "%5 * %6, '%7', 'PRUEBA')")
        .arg(documento, fecha.toString(Qt::ISODate))
        .arg(codigo)
        .arg(QLatin1String(clase))
        .arg(cantidad)
        .arg(precio)
        .arg(QLatin1String(tipo))
        .arg(linea);
}

// A year of movements for the re-posting, its balances kept
// (ACTUALIZA_PERIODO): ARROZ enters 10 at 50, leaves 4, enters 6 at 80,
// leaves 2, and an exit of 1 is stored as an entry ("SB", CLASE "E");
// PANELA enters 8 at 10 and leaves 3. Every exit then carries the wrong
// cost 999, which a re-posting rewrites (ARROZ 50, 65, 65; PANELA 10).
inline QStringList SentenciasAnioMovimientos(int anio) {
    auto dia = [anio](int mes, int d) { return QDate(anio, mes, d); };
    return {
        MovimientoDirecto(QStringLiteral("EB  00000101"), dia(1, 10), 100, "E", "EB", 10, 50),
        MovimientoDirecto(QStringLiteral("SB  00000101"), dia(3, 15), 100, "S", "SB", 4, 0),
        MovimientoDirecto(QStringLiteral("EB  00000102"), dia(6, 20), 100, "E", "EB", 6, 80),
        MovimientoDirecto(QStringLiteral("SB  00000102"), dia(9, 3), 100, "S", "SB", 2, 0),
        MovimientoDirecto(QStringLiteral("SB  00000103"), dia(11, 11), 100, "E", "SB", 1, 65),
        MovimientoDirecto(QStringLiteral("EB  00000103"), dia(2, 2), 101, "E", "EB", 8, 10),
        MovimientoDirecto(QStringLiteral("SB  00000104"), dia(5, 5), 101, "S", "SB", 3, 0),
        QStringLiteral("UPDATE TRANSACCIONES_INVENTARIO SET COSTO_UNITARIO = 999 WHERE TIPO = 'SB'"),
        QStringLiteral("INSERT INTO ACTUALIZA_PERIODO (PERIODO) VALUES (%1)").arg(anio),
    };
}

// The costs of the year's exits, "document|product|cost", by document.
inline QString ConsultaCostosSalidas() {
    return QStringLiteral(
        "SELECT DOCUMENTO, CODIGO, COSTO_UNITARIO FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'SB' "
        "ORDER BY DOCUMENTO");
}

}  // namespace prueba
