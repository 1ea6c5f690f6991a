#pragma once
// The supplier notebook entry of a stored inventory document, without its
// window (TFrmPsCuadernoProveedores, UntPsCuadernoProveedores.h): the
// CUADERNO_PROVEEDORES row that says which supplier's document (type and
// number), due date and value the inventory document answers to, the
// DOCUMENTO_PROVEEDOR link between both, the links of a modified document,
// and the check whether a supplier's document was entered already.
//
// The row's key is ALMACEN, FECHA and PROVEEDOR. FECHA is the moment of the
// entry with its milliseconds; when another row of the store and supplier
// holds that moment already (two entries within one millisecond, or a
// clock set back), it moves on by one millisecond until it is free.
//
// Every routine runs in the caller's transaction, which the caller commits
// or rolls back, and raises fb::Error.
#include "common/Moneda.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

inline const QString kMensajeDocumentoNoExiste = QStringLiteral("El documento no existe");
inline const QString kMensajeDocumentoDigitado = QStringLiteral("El documento ya fue digitado anteriormente.");
inline const QString kMensajeProveedorExiste =
    QStringLiteral("La identificación del proveedor que esta intentando crear ya existe.");
inline const QString kPreguntaCancelarActualizacion = QStringLiteral(
    "El valor del documento no concuerda con el valor registrado en el cuaderno proveedores.\r\n¿Esta seguro que "
    "desea cancelar el registro de actualizacion en el cuaderno proveedores.?");
// The information of a document linked more than once.
QString MensajeVinculosVarios(const QString& documento);

// What the notebook entry takes from the capture screen.
struct TDocumentoCuaderno {
    QString Documento;  // the inventory document's number (12 characters)
    Moneda ValorAntesIva;
    Moneda Iva;
    bool Entrada = true;
    bool Modificacion = false;
    int Almacen = 0;
    QDate Fecha;  // the document's header date
    int Usuario = 0;
};

// A notebook row as this entry writes it.
struct TFilaCuaderno {
    int Almacen = 0;
    QString Proveedor;  // IDENTIFICACION
    QDateTime Fecha;
    QString DocumentoOrigen;
    QDate FechaVence;
    QString TipoDocumento;
    QString NumeroDocumento;
    Moneda ValorAntesIva;
    Moneda Iva;
    Moneda Debito;
    Moneda Credito;
    int Usuario = 0;
    QDate FechaMovimiento;
    // A stored row being updated: its key as read.
    bool Existente = false;
    QString ProveedorLeido;
    QDateTime FechaLeida;

    // DEBITO for an entry, CREDITO for an exit: the value to pay.
    Moneda Neto() const { return Debito + Credito; }
    bool Completa() const {
        return !Proveedor.isEmpty() && !TipoDocumento.isEmpty() && !NumeroDocumento.isEmpty() && FechaVence.isValid();
    }
};

// The new row of a document: the document's values, FECHA ahora, the due
// date hoy; DEBITO (entry) or CREDITO (exit) the value before VAT plus VAT.
TFilaCuaderno NuevaFilaCuaderno(const TDocumentoCuaderno& d, const QDateTime& ahora, const QDate& hoy);

// How many notebook rows name the document as their origin.
int VinculosCuaderno(fb::Transaction& tr, const QString& documento);
// The one row of a modified document with its new totals (and due date hoy).
TFilaCuaderno FilaVinculada(fb::Transaction& tr, const TDocumentoCuaderno& d, const QDate& hoy);

// The row written: an update of a stored row by its key as read, else an
// insert whose FECHA moves on past a taken key; then the
// DOCUMENTO_PROVEEDOR link of the document and its date, unless one exists.
void GrabarCuaderno(fb::Transaction& tr, TFilaCuaderno& fila, const QDate& fechaDocumento);

// One row of a document linked more than once, for the list to delete from.
struct TVinculoCuaderno {
    QDateTime Fecha;
    QString DocumentoOrigen;
    QDate FechaVence;
    QString TipoDocumento;
    QString NumeroDocumento;
    QString Proveedor;
    QString NombreProveedor;
    Moneda Valor;  // DEBITO when above 0, else CREDITO
    QVariant Usuario;
    bool Eliminar = false;
};
QList<TVinculoCuaderno> VinculosDocumento(fb::Transaction& tr, const QString& documento);
// Deletes the rows marked Eliminar; returns how many went.
int EliminarVinculos(fb::Transaction& tr, const QList<TVinculoCuaderno>& vinculos);

// Whether the notebook holds a supplier document of that type and number.
bool DocumentoProveedorDigitado(fb::Transaction& tr, const QString& tipo, const QString& numero);
// Whether PROVEEDOR holds the identification.
bool ProveedorExiste(fb::Transaction& tr, const QString& identificacion);
