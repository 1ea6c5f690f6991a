#pragma once
// The pieces of the copy blocks both programs run: an EXECUTE BLOCK that the
// target database runs, whose loop reads the source through EXECUTE
// STATEMENT ... ON EXTERNAL DATA SOURCE and writes each row in the target.
// The source's address and the account's password are the block's input
// parameters QV_FUENTE and QV_CLAVE (EnlazarFuenteCopia binds them): neither
// is ever pasted into the statement's text. The till's transfer engine
// (till/transfer/TransferirTabla.h) and the back office's transfer file
// (backoffice/interchange/BaseTransferencia.h) build their blocks from them.
#include "platform/Firebird.h"

#include <QString>
#include <vector>

struct TColumnaTransferencia {
    QString nombre;
    QString tipo;  // as a definition writes it: "VARCHAR(40)", "NUMERIC(15,6)", "DATE"
};

// The block's heading: "EXECUTE BLOCK (QV_FUENTE ..., QV_CLAVE ..." with the
// caller's further input parameters (", NAME TYPE = :NAME", may be empty),
// ")", the outputs ("NAME TYPE, ..." as RETURNS (...), when given), "AS",
// one DECLARE VARIABLE per column and SENTENCIA.
QString CabeceraBloqueCopia(const std::vector<TColumnaTransferencia>& columnas, const QString& parametros = {},
                            const QString& salidas = {});

// The loop's head up to its "BEGIN": SENTENCIA takes the select (its quotes
// doubled), run on the source as cuenta with role RDB$ADMIN, with the
// statement's own inputs (entradas: "NAME := :PARAM, ..."; may be empty),
// INTO one variable per column.
QString LecturaBloqueCopia(const QString& select, const std::vector<TColumnaTransferencia>& columnas,
                           const QString& cuenta, const QString& entradas = {});

// One "if (C IS NULL) then C = <value>; " per column by the first letter of
// its type: I, N, S (numbers) 0; D, T (dates) '1858-11-17 12:00:00'; any
// other ''. With tarifaIvaNula a null TARIFA_IVA stays null.
QString ReemplazosNulos(const std::vector<TColumnaTransferencia>& columnas, bool tarifaIvaNula);

// The names joined by separador, each with prefijo ("A, B" or ":A, :B").
QString UnirColumnas(const std::vector<TColumnaTransferencia>& columnas, const QString& separador,
                     const QString& prefijo = {});

// The whole block that copies every row of tabla from the source into the
// same table of the target, the columns' nulls replaced (no TARIFA_IVA
// exception).
QString TextoCopiaExterna(const QString& tabla, const std::vector<TColumnaTransferencia>& columnas,
                          const QString& cuenta);

// Binds QV_FUENTE (the address the target's engine opens the source by) and
// QV_CLAVE.
void EnlazarFuenteCopia(fb::Query& q, const QString& fuente, const QString& clave);
