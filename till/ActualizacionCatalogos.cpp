/*
 * Refreshes a till's catalogue tables from the store's database inside one transaction on the
 * till, so an error reported as plataforma::Error undoes the tables already copied along with the
 * initial deletion. The option picks the tables: 1 copies the whole list, 2 only PRODUCTO and 3
 * only CLIENTE. Progress goes out through optional callbacks, and failure comes back as false with
 * the message in error.
 */
#include "till/ActualizacionCatalogos.h"

#include "common/UtilidadesBaseDatos.h"
#include "till/TablasTransferencia.h"
#include "till/TransferirTabla.h"
#include "till/UntPsEstFunciones.h"

namespace {

// Runs in the caller's transaction, so it sees rows that transaction has already deleted or
// copied. No row gives an empty string.
QString ValorEstacion(fb::Database& db, fb::Transaction& tr, const QString& sql) {
    fb::Query q(db, tr, sql);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldAt(0).AsString().trimmed();
}

}  // namespace

bool ActualizarCatalogos(fb::Database& almacen, fb::Database& estacion, qint16 opcion, qint32 codigoAlmacen,
                         qint32 codigoCaja, QString& error, const TAvanceActualizacion& avance) {
    error.clear();
    const auto etiqueta = [&avance](const QString& texto) {
        if (avance.etiqueta)
            avance.etiqueta(texto);
    };
    fb::Transaction tr(estacion);
    try {
        BorrarTablasTransferencia(estacion, opcion, tr);
        const QStringList& tablas = TablasCatalogo();
        QString titulo;
        for (qsizetype i = 0; i < tablas.size(); ++i) {
            const QString& tabla = tablas[i];
            // Titles are numbered from 1, the list from 0.
            NombreTablaCatalogo(qint16(i + 1), titulo);
            etiqueta(QStringLiteral("Transfiriendo datos hacia caja: ") + titulo);
            const bool esCaja = tabla == QLatin1String("CAJA");
            const bool esProducto = tabla == QLatin1String("PRODUCTO");
            const bool copiar =
                opcion == 1 || (opcion == 2 && esProducto) || (opcion == 3 && tabla == QLatin1String("CLIENTE"));
            if (copiar) {
                if (esCaja &&
                    ValorEstacion(estacion, tr, QStringLiteral("SELECT COUNT(*) REGISTROS\nFROM CAJA")) != u'0') {
                    TransferirTabla(almacen, estacion, tabla, 1, CondicionCodigo(codigoCaja), QStringLiteral("A"), &tr);
                } else if (esProducto &&
                           ValorEstacion(estacion, tr, QStringLiteral("SELECT VER_IMAGEN FROM CAJA")) == u'S') {
                    CopiarTablaRaw(almacen, estacion, tabla, {}, {}, {}, false, {}, &tr);
                } else {
                    // The first table is recognised by position, not by name: reordering the list
                    // would move the store condition to another table.
                    const TCondicionTransferencia condicion = i == 0   ? CondicionCodigo(codigoAlmacen)
                                                              : esCaja ? CondicionCodigo(codigoCaja)
                                                                       : TCondicionTransferencia();
                    TransferirTabla(almacen, estacion, tabla, 1, condicion, QStringLiteral("I"), &tr);
                }
            }
            // Skipped tables advance the progress too, so the total is the same for every option.
            if (avance.avance)
                avance.avance(esProducto ? 10 : 6);
        }
        tr.Commit();
        etiqueta(QStringLiteral("Actualización filnalizada"));
        return true;
    } catch (const plataforma::Error& e) {
        error = e.Mensaje();
    }
    if (tr.InTransaction())
        tr.Rollback();
    return false;
}
