#pragma once
// The maintenance of the inventory documents not yet posted to accounting,
// without its windows (TFrmPsBorrarAnular and TFrmPsBorradoAnulado,
// backoffice/inventory/UntPsBorrarAnular.h): the list of the unposted
// entries, exits and physical counts, the user's rights over them, the
// stock check before an entry leaves, and the annulment or deletion of one
// document with its audit row. Every routine runs in the caller's
// transaction and raises fb::Error; values are bound.
#include "backoffice/inventory/CapturaDocumentos.h"
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>

inline const QString kTituloMantenimiento = QStringLiteral("Mantenimiento de documentos");

// The unposted documents (CONTABILIZADO empty) of class EB (entry lines),
// SB (exit lines) and IF (both), one row per number and date, into lista
// (fields made on first use, rows replaced): DOCUMENTO, FECHA, CONCEPTO, VALOR_TOTAL (entries at
// their price, exits at their cost, counts by their lines' values; exits and
// counts as absolute values), TIPO (the class), CLASE, TIPO_ENTRADA; by
// number and date.
void ListarDocumentosPendientes(fb::Transaction& tr, datos::TClientDataSet& lista);

// What the user may do: user 1 always; any other as USUARIO.PUEDE_ANULAR and
// PUEDE_BORRAR say ('S').
struct TPermisosMantenimiento {
    bool Anular = false;
    bool Borrar = false;
};
TPermisosMantenimiento LeerPermisosMantenimiento(fb::Transaction& tr, int usuario);

// The popup's items for the current row (hayFilas false: none).
struct TItemsMantenimiento {
    bool EnviarLibreria = false;
    bool Borrar = false;
    bool Anular = false;
    bool Modificar = false;
};
TItemsMantenimiento ItemsMantenimiento(bool hayFilas, const QString& clase, int tipoEntrada,
                                       const TPermisosMantenimiento& permisos);

// A listed document.
struct TDocumentoMantenimiento {
    QString Documento;
    QDate Fecha;
    Moneda Valor;
    QString Clase;  // EB, SB, IF
};

// The products whose stored quantity in the entry could not leave stock on
// the entry's date (ValidarExistencia's rule on that date): what annulling
// or deleting it would leave short.
QList<TArticuloSinExistencia> FaltantesAlRetirarEntrada(fb::Transaction& tr, const TDocumentoMantenimiento& doc,
                                                        const QDate& hoy);

enum class TOperacionMantenimiento { Anular, Borrar };
// "anular" or "borrar", as the question says it.
QString VerboOperacion(TOperacionMantenimiento op);
// "Esta seguro que desea anular el documento" (or borrar).
QString PreguntaOperacion(TOperacionMantenimiento op);

// Annuls (lines zeroed, CONTABILIZADO and CONCEPTO 'ANULADO') or deletes the
// document's lines on its date, removes its supplier-notebook rows of that
// movement day, writes the BORRADO_ANULADO row ('A' or 'B', the reason and
// the user; its value 0 when the value does not fit) and takes back from
// PRODUCTO what the lines added to ENTRADAS and SALIDAS, each line from the
// counter its insert raised (a deletion is given back by the table's delete
// trigger). The caller commits, or rolls everything back on an error.
void AnularBorrarDocumento(fb::Transaction& tr, TOperacionMantenimiento op, const TDocumentoMantenimiento& doc,
                           const QString& motivo, int usuario);
