#pragma once
// The crash-safe copy of the open sale: the header, lines, kit components
// and VAT bases of a TCapturaVenta in one file of the till's own folder,
// "PsV" followed by the cashier's code in five digits and ".tmp"
// (PsV00007.tmp). The file is one record: "QVCOPIA3", then per set (header,
// lines, kit components, VAT bases) a quint64 byte count, big-endian, and
// the data set in its own file format without its SHA-256
// (TClientDataSet::AnexarDatos), then the CRC-32 of all that before it
// (quint32, big-endian): a copy cut short or damaged is found by it. A
// writing goes to the name plus ".nuevo", is synced once and moved over the
// copy: a till killed at any moment leaves the previous copy or the new
// one, whole.
//
// The version before wrote "QVCOPIA2" and each set as a whole data-set
// file with its SHA-256, without the CRC; such a copy is read as it is.
//
// Earlier versions kept the four sets in four files, PsM, PsD, PsK and PsB
// plus the cashier and ".tmp", each a data set followed by "QVCOPIA" and a
// quint64 generation. A till updated in the middle of a sale finds them:
// the reading takes that copy once (the newest generation all four parts
// have) and writes it as the single file before it deletes them.
#include "till/core/CapturaVenta.h"

#include <QString>

// The copy of cajero in carpeta.
QString ArchivoCopia(const QString& carpeta, qint32 cajero);

// The file of prefijo ("PsM", "PsD", "PsK", "PsB") of cajero in carpeta,
// of the four-file copy of earlier versions.
QString ArchivoTemporal(const QString& carpeta, const QString& prefijo, qint32 cajero);

// Writes the copy; nothing when the lines hold only the entry line
// (false). A line being edited is posted and put back in edit. Raises
// ErrorDatos when the file cannot be written.
bool GuardarTemporal(TCapturaVenta& captura, const QString& carpeta, qint32 cajero);

enum class TRecuperacion {
    SinCopia,    // no copy: nothing loaded, any part of an earlier version's
                 // copy left by a deletion cut short deleted
    Recuperada,  // the four sets replaced by the copy
    Danada       // the copy unreadable (or, of an earlier version, a file
                 // missing or of another writing): set aside
                 // (".danada-<yyyyMMddhhmmss>"), nothing loaded
};
// Reads the copy of cajero back. Recovered: the cursor on the last line,
// UltimoConsecutivoLinea the largest CONSECUTIVO, DevolucionEnCurso when
// the gross total is below zero. Show kMensajeCopiaDanada once for Danada.
TRecuperacion RecuperarTemporal(TCapturaVenta& captura, const QString& carpeta, qint32 cajero);

// Deletes the copy and any earlier version's files (their header first); a
// missing one is skipped, errors are not reported.
void BorrarTemporal(const QString& carpeta, qint32 cajero);

inline const QString kMensajeCopiaDanada = QStringLiteral(
    "La copia de seguridad de la factura en curso está dañada y no se pudo recuperar. Se guardó aparte para revisión.");
