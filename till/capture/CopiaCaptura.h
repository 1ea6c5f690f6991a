#pragma once
// The crash-safe copy of the open sale: the header, lines, kit components
// and VAT bases of a TCapturaVenta in four files of the till's own folder,
// PsM, PsD, PsK and PsB followed by the cashier's code in five digits and
// ".tmp" (PsM00007.tmp...). Each file is the data set in its own file
// format (ClientDataSet.h) followed by a trailer "QVCOPIA" and a quint64
// generation, big-endian; the four files of one writing carry the same
// generation, so a set written only in part is told from a whole one.
// Every file is written beside its name (plus "~"), synced and moved over
// it: a crash never leaves half a file. A writing puts the four files under
// the same names plus ".nuevo" first and then moves each over its own, so a
// till killed at any moment leaves one whole set (the new one or the one
// before); reading takes the newest generation that all four parts have.
// The four are written before any is synced, so that one wait for the disk
// carries them all.
#include "till/core/CapturaVenta.h"

#include <QString>

// The file of prefijo ("PsM", "PsD", "PsK", "PsB") of cajero in carpeta.
QString ArchivoTemporal(const QString& carpeta, const QString& prefijo, qint32 cajero);

// Writes the four files; nothing when the lines hold only the entry line
// (false). A line being edited is posted and put back in edit. Raises
// ErrorDatos when a file cannot be written.
bool GuardarTemporal(TCapturaVenta& captura, const QString& carpeta, qint32 cajero);

enum class TRecuperacion {
    SinCopia,    // no header file (PsM nor its new writing): nothing loaded,
                 // any other part left by a deletion cut short deleted
    Recuperada,  // the four sets replaced by the copy
    Danada       // a file missing, unreadable or of another writing: the set
                 // renamed aside (".danada-<yyyyMMddhhmmss>"), nothing loaded
};
// Reads the copy of cajero back. Recovered: the cursor on the last line,
// UltimoConsecutivoLinea the largest CONSECUTIVO, DevolucionEnCurso when
// the gross total is below zero. Show kMensajeCopiaDanada once for Danada.
TRecuperacion RecuperarTemporal(TCapturaVenta& captura, const QString& carpeta, qint32 cajero);

// Deletes the four files, the header first; a missing one is skipped,
// errors are not reported.
void BorrarTemporal(const QString& carpeta, qint32 cajero);

inline const QString kMensajeCopiaDanada = QStringLiteral(
    "La copia de seguridad de la factura en curso está dañada y no se pudo recuperar. Se guardó aparte para revisión.");
