#pragma once
// The fixed column lists of the tables the transfer engine copies between a
// till's station file and the store database (TransferirTabla.h), and of the
// six sale tables the per-sale copy moves (TransferenciaVenta.h). The engine
// never reads the system tables: a table without a list cannot be copied.
//
// A list is one text as a table definition writes it: "(" + entries of a
// column name, a blank and its Firebird type separated by commas + ")", with
// line breaks, runs of blanks, NOT NULL and DEFAULT clauses allowed. The
// lists describe the station file's tables; their types are those of the
// tables (USUARIO.CLAVE holds an enciphered password of up to 100
// characters), since each column becomes a variable of that type in the
// transfer's block.
#include "common/BloqueTransferencia.h"

#include <QString>
#include <QStringList>
#include <vector>

// The list text of tabla (upper case) for the engine: modo "A" takes CAJA's
// short list (without the till's code, numbering and e-invoicing test
// settings, which an update keeps); any other mode the full one. Empty when
// the table has no list.
QString ListaColumnasTransferencia(const QString& tabla, const QString& modo = {});

// Cleans and splits a list text: line breaks deleted, runs of three blanks
// made one, NOT NULL and the DEFAULT clauses 0, 'NOW', '', 1 and 'A'
// deleted, the parentheses dropped; then split at commas (the scale of a
// NUMERIC(p,s) stays with its type), each entry trimmed, its name the text
// before the first blank and its type what follows.
std::vector<TColumnaTransferencia> LeerListaColumnas(const QString& lista);

// The engine's columns of tabla (empty when it has no list).
std::vector<TColumnaTransferencia> ColumnasTransferencia(const QString& tabla, const QString& modo = {});

// The per-sale copy's columns of one of the six sale tables (TablasVenta):
// RESUMEND and RESUMEND_KIT carry NUMERO_FACTURA after DTO_TRAN_ADICIONAL,
// MOVIMIENTOD lacks TF_DTO_TOTAL_TRAN and IVA_EXCLUIDO; the other three as
// the engine's. Empty for any other table.
std::vector<TColumnaTransferencia> ColumnasTransferenciaVenta(const QString& tabla);

// Every table the engine has a list for, in the order the lists are kept.
QStringList TablasConColumnas();
