#pragma once
// The catalog refresh a till runs on demand while it works (the dialog
// TFrmPsEstActualizaDatos): the station file's catalogs are emptied and
// copied again from the store database through the transfer engine, all of
// them, the products only or the customers only.
#include "platform/Firebird.h"
#include "till/transfer/CopiaCatalogos.h"

#include <QString>
#include <QtGlobal>
#include <functional>

// What the refresh tells its screen while it walks the tables.
struct TAvanceActualizacion {
    std::function<void(const QString& texto)> etiqueta;
    std::function<void(int incremento)> avance;  // the bar grows by it
};

// opcion 1 every catalog table, 2 PRODUCTO, 3 CLIENTE. The station's tables
// of the choice are emptied (BorrarTablasTransferencia) and copied again from
// almacen in the order of TablasCatalogo, each announced as "Transfiriendo
// datos hacia caja: " + its caption and counted 6 on the bar (PRODUCTO 10):
// ALMACEN with its own store's row, CAJA with the till's row (updated in mode
// "A" when the station still holds it, as the e-invoicing test file does),
// PRODUCTO with every column of the store's table through CopiarTablaRaw
// when the till shows product images (CAJA.VER_IMAGEN "S"), the others in
// mode "I". Everything runs in one station transaction: committed at the end
// ("Actualización filnalizada"), or, at the first failure, rolled back with
// the walk stopped, so the station keeps its catalogs as they were. True
// when committed (the key bindings kept for the session dropped,
// OlvidarTeclasFuncion); false with the failure's text in error.
bool ActualizarCatalogos(fb::Database& almacen, fb::Database& estacion, qint16 opcion, qint32 codigoAlmacen,
                         qint32 codigoCaja, QString& error, const TAvanceActualizacion& avance = {});

// The login's copy of every catalog table from almacen into estacion, in the
// same order and with the same restrictions, each announced as "Transfiriendo
// datos del administrador hacia caja: " + its caption. The station ends with
// the rows an emptied station would get from TransferirTabla, table by
// table, but copies only what changed since its last copy where its record
// allows (TCopiaCatalogos, CopiaCatalogos.h). A table copied whole is
// emptied first when vaciar (today's station file existed before the start)
// or the station keeps a record of its copies (a file made from a template
// kept current); CAJA is updated in place only on an e-invoicing test file
// (modoPruebas) that holds its row. One station transaction, as above: true
// when committed; false with the failure's text in error and the station as
// it was. bajas, when given, receives the keys found deleted from the store;
// cambios what the copy did to each table (TCambiosCatalogo), once committed.
bool TransferirCatalogosIngreso(fb::Database& almacen, fb::Database& estacion, bool vaciar, bool modoPruebas,
                                qint32 codigoAlmacen, qint32 codigoCaja, QString& error,
                                const TAvanceActualizacion& avance = {}, TBajasCatalogos* bajas = nullptr,
                                TCambiosCatalogos* cambios = nullptr);

// The same copy into the till's template (QVESTPS.PJQ), so that the next
// day's station file, copied from it, starts with the catalogs of this one
// and its first login copies only what changed since; bajas are those the
// day's file found, when it was made from the template as it stands. True
// when committed; false with the failure's text and the template as it was.
// cambios as for TransferirCatalogosIngreso.
bool ActualizarCatalogosPlantilla(fb::Database& almacen, fb::Database& plantilla, qint32 codigoAlmacen,
                                  qint32 codigoCaja, QString& error, const TBajasCatalogos& bajas = {},
                                  TCambiosCatalogos* cambios = nullptr);
