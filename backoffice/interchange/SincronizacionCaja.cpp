/*
 * Copies a till's day from that day's own database into the store's. A connection is built for the
 * day's file, on the network or local, and LeerContadores takes the till's counters from it.
 * SincronizarDia then clears, updates and copies within the store's transaction, so a day goes in
 * whole or not at all. The other routines write the progress and error texts, and find the day
 * files of a folder and arrange them as a year, month and day tree.
 */
#include "backoffice/interchange/SincronizacionCaja.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Rutas.h"
#include "setup/ActualizacionInicio.h"
#include "till/documents/DocumentosDia.h"
#include "till/shift/CierreTurno.h"
#include "till/transfer/TablasTransferencia.h"
#include "till/transfer/TransferirTabla.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

using namespace datos;

namespace {

// Names the same three columns that LeerContadores takes from the day's file, so both sides can be
// compared field by field in Mayores.
const QString kContadoresTienda =
    QStringLiteral("SELECT TIPO_DOCUMENTO, NUMERO_DOCUMENTO, CONSECUTIVO_DEVOLUCION FROM CAJA WHERE CODIGO = :CAJA");

// Pads to at least two digits: 7 gives "07", 12 stays "12". File names and the search pattern of
// ArchivosDiaCaja both use it, so they must keep agreeing.
QString CodigoCaja(qint32 caja) { return QString::number(caja).rightJustified(2, u'0'); }

// Per counter the higher of the store's row and the file's: the numbers the
// till handed out after the file's day stay used.
TContadoresCaja Mayores(const TContadoresCaja& archivo, fb::Transaction& tienda, qint32 caja) {
    // The file's values are the starting point and stand unchanged when the store has no row for
    // the till.
    TContadoresCaja r = archivo;
    fb::Query q(tienda.DB(), tienda, kContadoresTienda);
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
    q.ExecQuery();
    if (q.Eof())
        return r;
    const QVariant numero = q.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsVariant();
    // A null in the store never replaces a number, and a null in the file yields to any number of
    // the store. The type moves together with its number, since the pair comes from one row; on a
    // tie the file's pair stays.
    if (!numero.isNull() && (r.Numero.isNull() || CompararCodigos(numero.toString(), r.Numero.toString()) > 0)) {
        r.Numero = numero;
        r.Tipo = q.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsVariant();
    }
    const QVariant devolucion = q.FieldByName(QStringLiteral("CONSECUTIVO_DEVOLUCION")).AsVariant();
    // Compared as integers and apart from the document number, so the result may take one counter
    // from the file and the other from the store.
    if (!devolucion.isNull() && (r.Devolucion.isNull() || devolucion.toLongLong() > r.Devolucion.toLongLong()))
        r.Devolucion = devolucion;
    q.Close();
    return r;
}

}  // namespace

QString ArchivoDiaCaja(qint32 caja, const QDate& dia) { return NombreArchivoDia(CodigoCaja(caja), dia); }

fb::Conexion ConexionDiaRed(const QString& host, const QString& rutaBaseDatos, qint32 caja, const QDate& dia) {
    // The path is trimmed first because trailing blanks would otherwise end up in the middle of
    // the joined path.
    return basedatos::ConexionAdministrador(
        plataforma::ServidorDeRegistro(host),
        plataforma::Ruta({rutaBaseDatos.trimmed(), u"BaseDeDatos", ArchivoDiaCaja(caja, dia)}));
}

fb::Conexion ConexionDiaLocal(const QString& ruta) {
    return basedatos::ConexionAdministrador(plataforma::ServidorLocal(), ruta);
}

// Leidos stays false when the query gives no row, and SincronizarDia then leaves the store's
// counters alone.
TContadoresCaja LeerContadores(fb::Database& dia) {
    TContadoresCaja c;
    fb::Transaction tr(dia, fb::Transaction::Modo::SoloLectura);
    fb::Query q(dia, tr, kContadoresCaja);
    q.ExecQuery();
    if (!q.Eof()) {
        c.Tipo = q.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsVariant();
        c.Numero = q.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsVariant();
        c.Devolucion = q.FieldByName(QStringLiteral("CONSECUTIVO_DEVOLUCION")).AsVariant();
        c.Leidos = true;
    }
    q.Close();
    tr.Commit();
    return c;
}

// Tries up to intentos times, with a new Database object each time. Only fb::Error leads to
// another try; other exceptions reach the caller. True means the file could be read, not that it
// had a counters row: Leidos tells that.
bool LeerContadores(const fb::Conexion& conexion, TContadoresCaja& contadores, int intentos) {
    for (int i = 0; i < intentos; ++i) {
        fb::Database dia;
        try {
            dia.Open(conexion);
            contadores = LeerContadores(dia);
            dia.Close();
            return true;
        } catch (const fb::Error&) {
            // The attachment, if any, goes with the object.
        }
    }
    // Drops values left by a try that read the counters but failed on closing.
    contadores = {};
    return false;
}

QString MensajeVerifique(const QString& descripcion, const QStringList& lineas) {
    return QStringLiteral("Para ") + descripcion + QStringLiteral(". Verifique:") + u'\n' + lineas.join(u'\n');
}

QString MensajeErrorSincronizacion(const QString& texto) {
    return QStringLiteral("Error inesperado transfiriendo datos al Administrador. Descripción del error:(") + texto +
           u')';
}

QString TextoAvanceRed(const QString& descripcion, int porcentaje) {
    return QStringLiteral("Sincronizando datos ... ") + descripcion + u' ' + QString::number(porcentaje) + u'%';
}

QString TextoAvanceArchivo(const QString& descripcion, const QDate& dia, int porcentaje) {
    return QStringLiteral("Sincronizando datos ... ") + descripcion + QStringLiteral("\nFecha: ") +
           FormatDateTime(QStringLiteral("dddd dd"), dia) + QStringLiteral(" de ") + NombrePeriodo(dia.month(), 0) +
           QStringLiteral(" de ") + QString::number(dia.year()) + u' ' + QString::number(porcentaje) + u'%';
}

// False means Preparar declined and nothing was run. Errors are not caught here, so the caller has
// to handle them.
bool ActualizarArchivoDia(fb::Database& dia, const std::function<void(int, const QString&)>& avance) {
    actualizacion::ActualizacionInicio actualizacion(dia, u'C', actualizacion::RutasCajaDelAdministrador());
    if (!actualizacion.Preparar())
        return false;
    actualizacion.Ejecutar(avance);
    return true;
}

// Works in the caller's transaction and ends it either way with a retaining commit or rollback, so
// it can serve for the next day. Anything the caller left pending in it is committed or undone
// along with the day. Failures come back as false with the text in error.
bool SincronizarDia(fb::Database& dia, fb::Transaction& tienda, qint32 almacen, qint32 caja, const QDate& fecha,
                    const TContadoresCaja& contadores, const TAvanceSincronizacion& avance, QString& error) {
    error.clear();
    fb::Database& destino = tienda.DB();
    try {
        {
            // Runs before the copy and in the same transaction, so a failure in a later table
            // undoes this step too.
            fb::Query q(destino, tienda, QStringLiteral("EXECUTE PROCEDURE LIMPIA_DATOS_CAJA(:ALMACEN,:FECHA,:CAJA)"));
            q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
            q.ParamByName(QStringLiteral("FECHA")).SetDate(fecha);
            q.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
            q.ExecQuery();
        }
        if (contadores.Leidos) {
            // Must come before the update below, which overwrites the row that Mayores compares
            // with.
            const TContadoresCaja c = Mayores(contadores, tienda, caja);
            fb::Query u(destino, tienda, kCopiarContadoresCaja);
            u.ParamByName(QStringLiteral("VTIPO")) = c.Tipo;
            u.ParamByName(QStringLiteral("VNUMERO")) = c.Numero;
            u.ParamByName(QStringLiteral("VDEVOLUCION")) = c.Devolucion;
            u.ParamByName(QStringLiteral("VCAJA")).SetInteger(caja);
            u.ExecQuery();
        }
        int posicion = 0;
        // Counts from 1 because PasoAvanceMovimiento is given the 1-based position; the list
        // itself is read at i - 1.
        for (qint16 i = 1; i <= TablasMovimiento().size(); ++i) {
            const QString& tabla = TablasMovimiento()[i - 1];
            TransferirTabla(dia, destino, tabla, 1, {}, ModoTablaCierre(tabla), &tienda);
            // Steps add up and are capped: 95 plus a step of 10 reports 100.
            posicion = std::min(100, posicion + PasoAvanceMovimiento(i));
            if (avance)
                avance(posicion);
        }
        tienda.CommitRetaining();
        return true;
    } catch (const plataforma::Error& e) {
        error = MensajeErrorSincronizacion(e.Mensaje());
    } catch (const std::exception& e) {
        error = MensajeErrorSincronizacion(QString::fromLocal8Bit(e.what()));
    }
    // Has its own try so that a failed rollback doesn't replace the error text already set.
    try {
        tienda.RollbackRetaining();
    } catch (const fb::Error&) {
        // A transaction the server dropped has nothing left to undo.
    }
    return false;
}

// Counts files of any name, not just day files; a folder that doesn't exist gives 0.
int ContarArchivos(const QString& carpeta) {
    return int(QDir(carpeta).entryList(QDir::Files | QDir::NoDotAndDotDot).size());
}

QList<TArchivoDia> ArchivosDiaCaja(const QString& carpeta, qint32 caja) {
    // The till's code is followed by day, month and two-digit year: for till 7, "07150324.PJQ" is
    // 15 March 2024. The anchors keep longer names out.
    const QRegularExpression nombre(
        QStringLiteral("^%1(\\d{2})(\\d{2})(\\d{2})\\.PJQ$").arg(QRegularExpression::escape(CodigoCaja(caja))),
        QRegularExpression::CaseInsensitiveOption);
    QList<TArchivoDia> archivos;
    const QDir dir(carpeta);
    for (const QString& archivo : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QRegularExpressionMatch m = nombre.match(archivo);
        if (!m.hasMatch())
            continue;
        // Six digits may still not be a date: 310224 would be 31 February, so the file is left
        // out.
        const QDate dia(2000 + m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (dia.isValid())
            archivos << TArchivoDia{dir.filePath(archivo), dia};
    }
    // Name order puts the day first, so "07010424.PJQ" (1 April) comes before "07150324.PJQ" (15
    // March); sorting by date corrects that.
    std::stable_sort(archivos.begin(), archivos.end(),
                     [](const TArchivoDia& a, const TArchivoDia& b) { return a.Fecha < b.Fecha; });
    return archivos;
}

// Rows link to their parent through Indice and Padre, with -1 at the top. A single file of 15
// March 2024 gives the year as 1, the month as 2 under 1, and the day as 3 under 2; one of 16
// March reuses both nodes and becomes 4. Only day rows carry a Ruta.
void CargarArbolDias(const QList<TArchivoDia>& archivos, TClientDataSet& arbol) {
    // Closing and clearing the fields lets the same data set be loaded again without defining them
    // twice.
    arbol.Close();
    arbol.ClearFields();
    arbol.AddField(QStringLiteral("Indice"), ftInteger);
    arbol.AddField(QStringLiteral("Padre"), ftInteger);
    arbol.AddField(QStringLiteral("Nombre"), ftString, 60);
    arbol.AddField(QStringLiteral("Ruta"), ftString, 300);
    arbol.AddField(QStringLiteral("Ano"), ftInteger);
    arbol.AddField(QStringLiteral("Mes"), ftInteger);
    arbol.AddField(QStringLiteral("Dia"), ftInteger);
    arbol.CreateDataSet();
    int indice = 0;
    // The node of (year, month, 0) or (year, 0, 0), made when missing.
    const auto nodo = [&](int ano, int mes, int padre, const QString& texto) {
        // Zero is no real month or day, so this search can't hit a day row.
        if (arbol.Locate(QStringLiteral("Ano;Mes;Dia"), {ano, mes, 0}))
            return int(arbol.FieldByName(QStringLiteral("Indice")).AsInteger());
        arbol.AppendRecord({++indice, padre, texto, QString(), ano, mes, 0});
        return indice;
    };
    for (const TArchivoDia& a : archivos) {
        const int ano = nodo(a.Fecha.year(), 0, -1, QString::number(a.Fecha.year()));
        const int mes = nodo(a.Fecha.year(), a.Fecha.month(), ano, NombrePeriodo(qint16(a.Fecha.month()), 0));
        arbol.AppendRecord({++indice, mes, FormatDateTime(QStringLiteral("dddd dd"), a.Fecha), a.Ruta, a.Fecha.year(),
                            a.Fecha.month(), a.Fecha.day()});
    }
    // The searches and appends leave the cursor elsewhere, so it is put back on the first row.
    arbol.First();
}
