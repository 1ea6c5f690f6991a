#pragma once
// The inventory tests' store: a copy of the shared seeded store with a
// classification, two units' worth of products (ARROZ and PANELA, VAT 19;
// a kit that is never captured), an automatic entry type "EN" of class EB
// with the seeded inventory layout 11, a typed entry type "EM", the exit
// type "SB", and the initial period on 1 January 2020.
#include "platform/Firebird.h"
#include "tests/support/TestSupport.h"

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

}  // namespace prueba
