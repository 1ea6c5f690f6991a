/*
 * Archives finished reports on disk and keeps the list of them in an in-memory table. Operations
 * that change the list follow one path: read the list file, change the table, write the whole
 * table back. Reading first matters, because Grabar replaces the file with the rows the table
 * holds at that moment. An entry refers to its report file by path, and both are added or dropped
 * in the same operation.
 */
#include "printing/HistorialInformes.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>

namespace impresion {

namespace {
const QString kNombreInforme = QStringLiteral("NombreInforme");
const QString kNombreArchivo = QStringLiteral("NombreArchivo");
const QString kUsuario = QStringLiteral("Usuario");
const QString kFecha = QStringLiteral("Fecha");
const QString kHora = QStringLiteral("Hora");
const QString kConsecutivo = QStringLiteral("Consecutivo");

void Aviso(const QString& texto) { MensajeDlg(texto, QString(), mtInformation, mbOK); }
}  // namespace

QString CarpetaHistorial() { return plataforma::CarpetaDatos(); }

QString ArchivoHistorial() { return CarpetaHistorial() + QStringLiteral("/HISTORIAL.DAT"); }

// These definitions shape the list when there is no file yet. Archivar passes its values by
// position, so its record must keep this order.
THistorialInformes::THistorialInformes() {
    ClntDtStHistorial.AddField(kNombreInforme, datos::ftString, 255);
    ClntDtStHistorial.AddField(kNombreArchivo, datos::ftString, 255);
    ClntDtStHistorial.AddField(kUsuario, datos::ftSmallint);
    ClntDtStHistorial.AddField(kFecha, datos::ftDate);
    ClntDtStHistorial.AddField(kHora, datos::ftDateTime);
    ClntDtStHistorial.AddField(kConsecutivo, datos::ftInteger);
}

void THistorialInformes::Cargar() {
    if (QFile::exists(ArchivoHistorial()))
        ClntDtStHistorial.LoadFromFile(ArchivoHistorial());
    else
        ClntDtStHistorial.CreateDataSet();
    // A filter left on would hide rows from the loops that number, count and list the entries. The
    // order by Consecutivo lets those loops meet the oldest entry first.
    QuitarFiltro();
    ClntDtStHistorial.SetIndexFieldNames(kConsecutivo);
}

void THistorialInformes::QuitarFiltro() {
    ClntDtStHistorial.SetFiltered(false);
    ClntDtStHistorial.SetFilter(QString());
}

void THistorialInformes::Grabar() {
    QuitarFiltro();
    if (!QDir().mkpath(CarpetaHistorial()))
        throw ErrorArchivoPaginas(
            QStringLiteral("No se pudo crear la carpeta %1.").arg(QDir::toNativeSeparators(CarpetaHistorial())));
    ClntDtStHistorial.SaveToFile(ArchivoHistorial());
}

bool THistorialInformes::Archivar(const TDocumentoPaginas& informe, const QString& titulo, int usuario) {
    if (titulo == QLatin1String("Archivador")) {
        Aviso(QStringLiteral("No ha cargado ningun reporte que se pueda archivar."));
        return false;
    }
    if (!QDir().mkpath(CarpetaHistorial()))
        throw ErrorArchivoPaginas(
            QStringLiteral("No se pudo crear la carpeta %1.").arg(QDir::toNativeSeparators(CarpetaHistorial())));
    QString archivo;
    {
        // The temporary file only reserves a unique name: opening it replaces the X characters,
        // auto-removal is off so the name stays taken, and the block ends to close it before
        // GuardarReporte writes to that path.
        QTemporaryFile nuevo(CarpetaHistorial() + QStringLiteral("/HISXXXXXX.QRP"));
        nuevo.setAutoRemove(false);
        if (!nuevo.open())
            throw ErrorArchivoPaginas(QStringLiteral("No se pudo crear el archivo del informe en %1: %2")
                                          .arg(QDir::toNativeSeparators(CarpetaHistorial()), nuevo.errorString()));
        archivo = nuevo.fileName();
    }
    // Until the entry is in the table nothing refers to the new file, so a failure in here deletes
    // it and passes the error on.
    try {
        informe.GuardarReporte(archivo, titulo);
        Cargar();
        // One above the highest number: entries 3 and 7 give 8, an empty list gives 1.
        int siguiente = 1;
        for (ClntDtStHistorial.First(); !ClntDtStHistorial.Eof(); ClntDtStHistorial.Next())
            siguiente = std::max(siguiente, ClntDtStHistorial.FieldByName(kConsecutivo).AsInteger() + 1);
        const QDateTime ahora = plataforma::Ahora();
        ClntDtStHistorial.AppendRecord({titulo, archivo, usuario, ahora.date(), ahora, siguiente});
    } catch (...) {
        QFile::remove(archivo);
        throw;
    }
    // The user's oldest entries go while there are more than the limit.
    for (;;) {
        int suyos = 0;
        for (ClntDtStHistorial.First(); !ClntDtStHistorial.Eof(); ClntDtStHistorial.Next())
            suyos += ClntDtStHistorial.FieldByName(kUsuario).AsInteger() == usuario ? 1 : 0;
        if (suyos <= kMaximoInformesArchivados)
            break;
        // The cursor stops on the user's lowest number, and the reads and Delete below act on that
        // row. A match is certain, since the count was above the limit.
        for (ClntDtStHistorial.First(); !ClntDtStHistorial.Eof(); ClntDtStHistorial.Next())
            if (ClntDtStHistorial.FieldByName(kUsuario).AsInteger() == usuario)
                break;
        const QString viejo = ClntDtStHistorial.FieldByName(kNombreArchivo).AsString();
        if (!QFile::remove(viejo))
            MensajeDlg(QStringLiteral("Archivo no existe"), QString(), mtCustom, mbOK);
        // Without this the count would stay the same and the loop would not end.
        ClntDtStHistorial.Delete();
    }
    Grabar();
    return true;
}

std::vector<TEntradaHistorial> THistorialInformes::Entradas(int usuario) {
    Cargar();
    std::vector<TEntradaHistorial> entradas;
    for (ClntDtStHistorial.First(); !ClntDtStHistorial.Eof(); ClntDtStHistorial.Next()) {
        if (usuario != kUsuarioVeTodos && ClntDtStHistorial.FieldByName(kUsuario).AsInteger() != usuario)
            continue;
        TEntradaHistorial e;
        e.consecutivo = ClntDtStHistorial.FieldByName(kConsecutivo).AsInteger();
        e.archivo = ClntDtStHistorial.FieldByName(kNombreArchivo).AsString();
        // A title of ten characters or fewer leaves nothing before the comma.
        e.texto = ClntDtStHistorial.FieldByName(kNombreInforme).AsString().mid(10) + QStringLiteral(",(") +
                  FechaACadena(ClntDtStHistorial.FieldByName(kFecha).AsDate()) + u'-' +
                  HoraACadena(ClntDtStHistorial.FieldByName(kHora).AsDateTime().time()) + u')';
        entradas.push_back(e);
    }
    std::reverse(entradas.begin(), entradas.end());
    return entradas;
}

bool THistorialInformes::Borrar(int consecutivo) {
    Cargar();
    // Numbers run across all users, so the number alone finds the entry. Locate leaves the cursor
    // on the row that is then read and deleted.
    if (!ClntDtStHistorial.Locate(kConsecutivo, {consecutivo}))
        return false;
    QFile::remove(ClntDtStHistorial.FieldByName(kNombreArchivo).AsString());
    ClntDtStHistorial.Delete();
    Grabar();
    return true;
}

}  // namespace impresion
