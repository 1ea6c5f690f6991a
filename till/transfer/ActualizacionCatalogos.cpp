/*
 * Copies the catalog tables from the store database into a till's file, walking TablasCatalogo in
 * order inside one transaction of the receiving file. There are two walks: Recorrer empties and
 * refills the tables of a choice, while CopiarCatalogos hands most tables to TCopiaCatalogos,
 * which can copy changes only. Both report progress through optional callbacks, turn a platform
 * error into false plus its text, and drop the session's key bindings only after the commit. The
 * public functions just choose the settings of a walk.
 */
#include "till/transfer/ActualizacionCatalogos.h"

#include "common/UtilidadesBaseDatos.h"
#include "till/core/TeclasFuncion.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/transfer/CopiaCatalogos.h"
#include "till/transfer/TablasTransferencia.h"
#include "till/transfer/TransferirTabla.h"

namespace {

// How a walk of the refresh differs by its choice.
struct TRecorrido {
    // 1 copies every table, 2 PRODUCTO and 3 CLIENTE; with another value the walk copies nothing.
    qint16 opcion = 1;
    bool vaciar = true;
    QString prefijo;
    // PRODUCTO with every column when the till shows images (the refresh).
    bool productoConImagen = false;
    // Announced after the commit; left empty, nothing is announced.
    QString final;
};

bool Recorrer(fb::Database& almacen, fb::Database& estacion, const TRecorrido& r, qint32 codigoAlmacen,
              qint32 codigoCaja, QString& error, const TAvanceActualizacion& avance) {
    error.clear();
    // Calling an empty std::function throws, so a caller that gives no callback is checked for
    // here.
    const auto etiqueta = [&avance](const QString& texto) {
        if (avance.etiqueta)
            avance.etiqueta(texto);
    };
    fb::Transaction tr(estacion);
    try {
        // Deletes in the transaction that the copies use, so a later failure brings the old rows
        // back.
        if (r.vaciar)
            BorrarTablasTransferencia(estacion, r.opcion, tr);
        const QStringList& tablas = TablasCatalogo();
        QString titulo;
        for (qsizetype i = 0; i < tablas.size(); ++i) {
            const QString& tabla = tablas[i];
            // Tables are numbered from 1 here, while i starts at 0.
            NombreTablaCatalogo(qint16(i + 1), titulo);
            etiqueta(r.prefijo + titulo);
            const bool esCaja = tabla == QLatin1String("CAJA");
            const bool esProducto = tabla == QLatin1String("PRODUCTO");
            // Tables outside the choice are still announced and counted below, so the bar moves by
            // the same total for each choice.
            const bool copiar =
                r.opcion == 1 || (r.opcion == 2 && esProducto) || (r.opcion == 3 && tabla == QLatin1String("CLIENTE"));
            if (copiar) {
                // Counted in the same transaction, after the emptying: a row that is still there
                // is updated with mode "A", whose shorter column list keeps the till's own
                // numbering and settings.
                if (esCaja && fb::Contar(estacion, tr, QStringLiteral("SELECT COUNT(*) REGISTROS\nFROM CAJA")) != 0) {
                    TransferirTabla(almacen, estacion, tabla, 1, CondicionCodigo(codigoCaja), QStringLiteral("A"), &tr);
                } else if (esProducto && r.productoConImagen &&
                           fb::Valor(estacion, tr, QStringLiteral("SELECT VER_IMAGEN FROM CAJA"))
                                   .toString()
                                   .trimmed() == u'S') {
                    // VER_IMAGEN is read from the station within this transaction, so it is the
                    // value of the CAJA row as the walk has left it so far.
                    CopiarTablaRaw(almacen, estacion, tabla, {}, {}, {}, false, {}, &tr);
                } else {
                    // The first table is limited to the store's code and CAJA to the till's; the
                    // default condition sets no limit.
                    const TCondicionTransferencia condicion = i == 0   ? CondicionCodigo(codigoAlmacen)
                                                              : esCaja ? CondicionCodigo(codigoCaja)
                                                                       : TCondicionTransferencia();
                    TransferirTabla(almacen, estacion, tabla, 1, condicion, QStringLiteral("I"), &tr);
                }
            }
            // With ten tables, PRODUCTO among them, the steps add up to 9 x 6 + 10 = 64.
            if (avance.avance)
                avance.avance(esProducto ? 10 : 6);
        }
        // Must come before the bindings are dropped: if the commit fails, the old rows stay and so
        // do the keys read from them.
        tr.Commit();
        // The keys the till holds for the session came from the old rows.
        OlvidarTeclasFuncion();
        if (!r.final.isEmpty())
            etiqueta(r.final);
        return true;
    } catch (const plataforma::Error& e) {
        error = e.Mensaje();
    }
    // A failure can come when no transaction is open, and then there is nothing to roll back.
    if (tr.InTransaction())
        tr.Rollback();
    return false;
}

}  // namespace

bool ActualizarCatalogos(fb::Database& almacen, fb::Database& estacion, qint16 opcion, qint32 codigoAlmacen,
                         qint32 codigoCaja, QString& error, const TAvanceActualizacion& avance) {
    // vaciar keeps its default of true, so the chosen tables are emptied first.
    TRecorrido r;
    r.opcion = opcion;
    r.prefijo = QStringLiteral("Transfiriendo datos hacia caja: ");
    r.productoConImagen = true;
    r.final = QStringLiteral("Actualización filnalizada");
    return Recorrer(almacen, estacion, r, codigoAlmacen, codigoCaja, error, avance);
}

namespace {

// The login's walk: ALMACEN and CAJA whole, as always (one row each), the
// other tables through TCopiaCatalogos.
bool CopiarCatalogos(fb::Database& almacen, fb::Database& destino, bool vaciar, bool modoPruebas, qint32 codigoAlmacen,
                     qint32 codigoCaja, const QString& prefijo, QString& error, const TAvanceActualizacion& avance,
                     const TBajasCatalogos& pista, TBajasCatalogos* bajas, TCambiosCatalogos* cambios) {
    error.clear();
    // One moment of the store for every table (the external source's
    // transaction takes the station's isolation).
    fb::Transaction tr(destino, fb::Transaction::Modo::Instantanea);
    try {
        // Built inside the try because its constructor already runs queries; an error there ends
        // like one in the walk.
        TCopiaCatalogos copia(almacen, destino, tr, vaciar);
        // The hint and the tracking of changes have to be set before the first table, since Copiar
        // consults both as it goes.
        copia.Pista(pista);
        if (cambios)
            copia.SeguirCambios();
        const QStringList& tablas = TablasCatalogo();
        QString titulo;
        for (qsizetype i = 0; i < tablas.size(); ++i) {
            const QString& tabla = tablas[i];
            NombreTablaCatalogo(qint16(i + 1), titulo);
            if (avance.etiqueta)
                avance.etiqueta(prefijo + titulo);
            const bool esProducto = tabla == QLatin1String("PRODUCTO");
            if (tabla == QLatin1String("CAJA")) {
                // Empties the table when vaciar is set or the file keeps copy records, and drops
                // its record, so the count below sees what remains.
                copia.PrepararCopiaEntera(tabla);
                if (modoPruebas && fb::Contar(destino, tr, QStringLiteral("SELECT COUNT(*) REGISTROS\nFROM CAJA")) != 0)
                    TransferirTabla(almacen, destino, tabla, 1, CondicionCodigo(codigoCaja), QStringLiteral("A"), &tr);
                else
                    TransferirTabla(almacen, destino, tabla, 1, CondicionCodigo(codigoCaja), QStringLiteral("I"), &tr);
            } else if (i == 0) {
                copia.PrepararCopiaEntera(tabla);
                TransferirTabla(almacen, destino, tabla, 1, CondicionCodigo(codigoAlmacen), QStringLiteral("I"), &tr);
            } else {
                // Copies only the changes when the table's record still holds, and otherwise the
                // whole table.
                copia.Copiar(tabla);
            }
            if (avance.avance)
                avance.avance(esProducto ? 10 : 6);
        }
        tr.Commit();
        // The keys the till holds for the session came from the old rows.
        OlvidarTeclasFuncion();
        // Both results are handed over only after the commit, so a copy rolled back leaves the
        // caller's objects untouched.
        if (bajas)
            *bajas = copia.Bajas();
        if (cambios)
            *cambios = copia.Cambios();
        return true;
    } catch (const plataforma::Error& e) {
        error = e.Mensaje();
    }
    if (tr.InTransaction())
        tr.Rollback();
    return false;
}

}  // namespace

bool TransferirCatalogosIngreso(fb::Database& almacen, fb::Database& estacion, bool vaciar, bool modoPruebas,
                                qint32 codigoAlmacen, qint32 codigoCaja, QString& error,
                                const TAvanceActualizacion& avance, TBajasCatalogos* bajas,
                                TCambiosCatalogos* cambios) {
    // The empty hint means that this copy finds the deleted keys itself; bajas can then serve as
    // the hint for the template's copy.
    return CopiarCatalogos(almacen, estacion, vaciar, modoPruebas, codigoAlmacen, codigoCaja,
                           QStringLiteral("Transfiriendo datos del administrador hacia caja: "), error, avance, {},
                           bajas, cambios);
}

bool ActualizarCatalogosPlantilla(fb::Database& almacen, fb::Database& plantilla, qint32 codigoAlmacen,
                                  qint32 codigoCaja, QString& error, const TBajasCatalogos& bajas,
                                  TCambiosCatalogos* cambios) {
    // No caption prefix and no callbacks, so it runs silently. modoPruebas is false, so CAJA goes
    // in with mode "I", and the deleted keys come in as a hint instead of going out.
    return CopiarCatalogos(almacen, plantilla, true, false, codigoAlmacen, codigoCaja, {}, error, {}, bajas, nullptr,
                           cambios);
}
