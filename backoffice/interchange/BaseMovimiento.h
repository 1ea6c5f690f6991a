#pragma once
// The movement databases: the sales of a period flattened into wide rows,
// every code's name resolved, written into a new Firebird file that other
// programs read without knowing the store's layout.
//   - detailed sales (TFrmPsCreaBaseMovimiento, option 5250):
//     MOVVENTAS_<ddmmyy of today>.PJQ with MOVIMIENTO_DETALLE;
//   - sales, inventory and catalogs (TFrmPsCreaBaseMovimientoCartillas,
//     option 5251): <store>_MOVVENTAS_<ddmmyy of the final date>.PJQ with
//     CLIENTE, USUARIO (no password), LISTA_DOCUMENTOS,
//     MOVIMIENTO_INVENTARIO, STOCK_INVENTARIO, MOVIMIENTO_RESUMEN and
//     MOVIMIENTO_DETALLE.
// The store database is only read.
#include "common/BloqueTransferencia.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace fb {
class Database;
}

enum class TBaseMovimiento { Detallada, Cartillas };

// One table of a movement file: its columns as the file's script declares
// them, the label shown while it is written and the query of the store
// whose fields of the same names fill it (:FECHAI, :FECHAF where it reads
// the period).
struct TTablaMovimiento {
    QString tabla;
    QString etiqueta;
    std::vector<TColumnaTransferencia> columnas;
    QString consulta;
};

// The tables of the file, in the order of its script.
const std::vector<TTablaMovimiento>& TablasMovimiento(TBaseMovimiento base);

// The file's script: one CREATE TABLE per table, no keys.
QString ScriptMovimiento(TBaseMovimiento base);

// "MOVVENTAS_" + ddmmyy of hoy + ".PJQ", or the store's code + "_MOVVENTAS_"
// + ddmmyy of the final date + ".PJQ". Raises plataforma::Error when the
// store's code is empty or holds anything but digits (it becomes part of a
// file name).
QString NombreBaseMovimiento(TBaseMovimiento base, const QString& almacen, const QDate& hoy, const QDate& fechaFinal);

// Builds the file at ruta (under a temporary name, ConstruirConNombreTemporal)
// as SYSDBA on this machine's server: the script, then each table's rows
// read from tienda for the period (the final date's day included), amounts
// as values of four decimals, texts, dates and codes as they are. avance
// hears each table's label and the rows written of its total. Raises
// plataforma::Error with the engine's text; no file is left then.
void CrearBaseMovimiento(TBaseMovimiento base, fb::Database& tienda, const QString& ruta, const QDate& inicial,
                         const QDate& final,
                         const std::function<void(const QString& etiqueta, int escritas, int total)>& avance = {});
