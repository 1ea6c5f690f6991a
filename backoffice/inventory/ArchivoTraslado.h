#pragma once
// The transfer file between stores: what a transfer out
// (TFrmPsCapturaDocumentosSalidaTraslado, option 1271) writes for the
// receiving store and what its transfer-receipt import
// (TFrmPsImportacionEntradaTraslado, option 1272) reads.
//
// One record per document line, in line order, no header: the 20 fields of
// DisenoArchivoTraslado (backoffice/interchange/DisenosImportacion.h)
// separated by ';' without a text qualifier, CR LF after every record,
// Latin-1. Integers are plain, decimals in their shortest form with '.' and
// at most 15 significant digits (FloatToStr), dates DD/MM/YYYY whatever the
// machine's or the last import's date pattern, a missing value an empty
// field. A ';' or a line break inside a text is written as a blank, so
// every record keeps its 20 fields.
#include "common/ClientDataSet.h"

#include <QByteArray>
#include <QString>

// The file's records (CdsExpArchivo): cds (closed, without fields) gets the
// 20 fields and is created empty.
void DefinirArchivoTraslado(datos::TClientDataSet& cds);

// A field's value as the file writes it.
QString TextoCampoTraslado(const datos::TField& campo);

// Writes cds's rows (the 20 fields, in order) to ruta through the grid
// export's ';' text writer: the file appears whole or not at all. Raises
// ErrorExportacion (printing/ExportacionGrilla.h).
void EscribirArchivoTraslado(const datos::TDataSet& cds, const QString& ruta);

// Reads a transfer file into cds (made by DefinirArchivoTraslado, open):
// every record must hold 20 fields whose values convert to their types
// (dates DD/MM/YYYY). Raises ErrorLecturaImportacion ("No se pudo leer el
// archivo <ruta>: <motivo>"), with cds left empty, for a file that cannot
// be read or holds a record that is not a transfer record.
void LeerArchivoTraslado(const QString& ruta, datos::TClientDataSet& cds);

// A transfer file written under a temporary name beside its place, so that
// the receiving store never finds a file of a document that was not stored:
// Publicar() gives it its name once the document is committed; a file never
// published is removed when this goes.
class TArchivoTrasladoPendiente {
public:
    TArchivoTrasladoPendiente() = default;
    ~TArchivoTrasladoPendiente();
    TArchivoTrasladoPendiente(const TArchivoTrasladoPendiente&) = delete;
    TArchivoTrasladoPendiente& operator=(const TArchivoTrasladoPendiente&) = delete;

    // Writes cds's rows under the temporary name of ruta (a file left from
    // an earlier one replaced). Raises ErrorExportacion.
    void Escribir(const datos::TDataSet& cds, const QString& ruta);
    // The file takes its name (an older file of that name replaced). Raises
    // ErrorExportacion.
    void Publicar();
    // The temporary file removed (nothing when none is pending).
    void Descartar();

    const QString& Ruta() const { return ruta_; }
    QString RutaTemporal() const;
    bool Pendiente() const { return pendiente_; }

private:
    QString ruta_;
    bool pendiente_ = false;
};
