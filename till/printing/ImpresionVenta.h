#pragma once
// Where the till's printed documents go when there is no printer, and the
// name each is written under.
#include <QChar>
#include <QString>

struct TRegRutas;

// The till's output folder: "Archivos" under its install folder (what the
// engine writes a document printed without a printer into, made when
// missing; the preview's save dialog starts there). Empty without an
// install folder: the folder the program runs in.
QString CarpetaSalidaCaja(const TRegRutas& rutas);

// The name a document of class clase ('S' sale, 'D' return or note, 'B'
// voucher, 'R' withdrawal, 'Z' quote, 'E' delivery control, 'P' layaway,
// 'N' debit note) is printed under: the class, '_' and its number
// ("S_POS1", "D_DEV-01-00000001"); a document without a number takes the
// time of printing instead ("R_20260307_104500").
QString NombreDocumentoImpreso(QChar clase, const QString& numero);
