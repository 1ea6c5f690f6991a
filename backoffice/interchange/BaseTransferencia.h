#pragma once
// The transfer file of a till without network (HT<ddmmyy>.PJQ): a Firebird
// file the back office builds from the store database and a person carries
// to the till, which opens it from its TCaja folder as its store database.
// TFrmPsCreaBaseTransferencia (option 5249) builds it through
// CrearBaseTransferencia; the routines below are its steps.
#include "common/BloqueTransferencia.h"
#include "common/RutasRegistro.h"
#include "platform/Error.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The file's name of the day is NombreBaseTransferencia (common/RutasRegistro.h).

// The file's table script (the resource BaseTransferencia.sql). Raises
// plataforma::Error when it is missing.
QString ScriptBaseTransferencia();

// The tables the build fills, in the order it fills them (FORMAS by the raw
// copy, the others by one copy block each): the till's catalogs and the
// VAT-exemption days, which the till applies too.
const QStringList& TablasBaseTransferencia();

// The progress a table's copy adds to the bar (of 100): CLIENTE 11, PRODUCTO
// 25, any other 4.
int AvanceTablaTransferencia(const QString& tabla);

// The type a copy block declares for a column of the file's catalog
// (tipo the engine's base type name in lower case: "varchar", "double"...):
// VARCHAR(n), CHAR(n), DATE for a timestamp, NUMERIC(15,s) for a double of
// scale -s (DOUBLE PRECISION when the scale is 0), the name in capitals
// otherwise.
QString TipoDeclarado(const QString& tipo, int largo, int escala);

// The catalog query of the file's columns (QryCamposTipos): the user
// columns of the relation :TABLA whose type is declared inline, in their
// position order, with TIPO, LARGO and ESCALA.
QString TextoCamposTipos();

// The columns of tabla in db with their declared types (TipoDeclarado).
std::vector<TColumnaTransferencia> CamposTipos(fb::Database& db, fb::Transaction& tr, const QString& tabla);

// The block that copies every row of tabla from the store into the file,
// with the columns of the file (TextoCopiaExterna, as QUORVIADMON).
QString TextoCopiaTransferencia(const QString& tabla, const std::vector<TColumnaTransferencia>& columnas);

// True when the file is not there; deletes it unless a program holds it
// open (an engine's attachment, which locks the file); false when it is
// still there.
[[nodiscard]] bool BorrarArchivoLibre(const QString& ruta);

// Runs construir on ruta + ".tmp" (a stale one deleted first) and gives the
// file its name when construir succeeds; on a failure the temporary file is
// deleted and the error goes on, so no half-built file is ever found under
// ruta; a file of that name is replaced only by a complete one.
void ConstruirConNombreTemporal(const QString& ruta, const std::function<void(const QString& temporal)>& construir);

// Builds the file that ruta names from the store database (tienda, whose
// connection string the file's engine opens as an external data source):
// under a temporary name beside it, created as SYSDBA on this machine's
// server (plataforma::ServidorLocal), the suite's accounts created when the
// server lacks QUORVIADMON, QUORVIADMON's rights granted, the table script
// run as QUORVIADMON, the text columns widened to the store's, the
// permission exception made, the tables of TablasBaseTransferencia copied
// (avance called after each with AvanceTablaTransferencia); then the file
// takes its name, replacing an earlier file of that name. Raises
// plataforma::Error with the engine's (or the step's) text; no new file is
// left behind then, neither under the name nor the temporary one.
void CrearBaseTransferencia(fb::Database& tienda, const QString& ruta, const std::function<void(int)>& avance = {});
