#pragma once
// A debit note to an electronic invoice prepared at the till
// (TFrmPsEstNotaDebitoFactura) without its windows: the e-invoices of a day
// file that can take a note, the chosen invoice's lines not fully returned
// with their ticks, and the load of the header and the ticked lines into the
// capture sets as a debit-note document (TIPO_FACTURA 3, OPERATION_TYPE
// "30"). What follows (numbering, capture, save, printing) is the capture
// screen's.
#include "common/ClientDataSet.h"
#include "till/documents/DocumentosDia.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TCapturaVenta;

inline const QString kMensajeNotaDebitoSinFacturas =
    QStringLiteral("No facturas electrónicas para realizar notas débito. Por revise.");
inline const QString kMensajeNotaDebitoSinCufe =
    QStringLiteral("el valor del CUFE es requerido para realizar la nota débito de la factura.");

inline const QString kMensajeNotaDebitoSinDefinicion = QStringLiteral(
    "No se puede elaborar la nota débito por que no existe como documento electónico.\rVerifique la "
    "configuración de factura electrónica del Administrador POS.");
inline const QString kMensajeNotaDebitoSinConsecutivo = QStringLiteral(
    "No se puede elaborar la nota débito por que no se ha definido un consecutivo.\rVerifique el consecutivo en "
    "la cartilla de almacenes del Administrador POS.");

// The station file has a debit-note definition (FEL_DOCUMENTOS.FDO_CLASE 3,
// of any type, active or not); without one no note is started.
bool ExisteDefinicionNotaDebito(fb::Transaction& estacion);
// The number the next debit note of store almacen takes:
// PREFIJO_NOTADEBITO_FE followed by CONSECUTIVO_NOTADEBITO_FE of its ALMACEN
// row in the store database, the row the save advances; empty when the
// counter is not set. What the note shows while it is captured: the save
// numbers it again (LeerConsecutivoNotaDebito).
QString NumeroNotaDebito(fb::Transaction& tienda, qint32 almacen);

// Store almacen's debit-note counter as read in tr on the store database
// tienda, both texts trimmed; Consecutivo empty when the counter is not set.
// With bloquear the row is read WITH LOCK: it stays held until tr ends, so
// another till's save waits for it (or meets the engine's lock conflict
// once its wait is over) and then reads the counter this one left.
struct TConsecutivoNotaDebito {
    QString Prefijo, Consecutivo;
    QString Numero() const { return Consecutivo.isEmpty() ? QString() : Prefijo + Consecutivo; }
};
TConsecutivoNotaDebito LeerConsecutivoNotaDebito(fb::Database& tienda, fb::Transaction& tr, qint32 almacen,
                                                 bool bloquear);

// The reasons of the box "Motivo", stored as position + 1.
const QStringList& MotivosNotaDebito();
// The invoices a note can go to: not a return, not fully returned, with a
// line not fully returned, an e-invoice prefix, module and operation type.
QString CondicionFacturasNotaDebito();

class TNotaDebito {
public:
    TNotaDebito();
    TNotaDebito(const TNotaDebito&) = delete;
    TNotaDebito& operator=(const TNotaDebito&) = delete;

    // The day file and its invoices (Base.CdsFacturas).
    TBaseFecha Base;
    // Opens fecha's file; a past day's file becomes the capture's
    // ArchivoDiaOrigen.
    void AbrirFecha(const QDate& fecha, TCapturaVenta* captura);
    bool HayFacturas() const;
    // The current invoice needs its CUFE looked for (prefix, module above 0,
    // no CUFE_ORIGEN).
    bool BuscarCufe() const;
    QString CufeOrigen() const;

    // The current invoice's lines not fully returned, every one ticked
    // (MARCA 'S').
    datos::TClientDataSet CdsLineas;
    void CargarLineas();

    int Motivo = 0;  // the reason's position
    // The note into the capture sets: the header from the current invoice
    // (cufe when it has none stored) and the ticked lines.
    void CargarEnCaptura(TCapturaVenta& captura, const QString& cufe);
};
