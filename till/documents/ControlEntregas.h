#pragma once
// The delivery control of invoices without widgets: what an invoice under
// control (ENTREGASM, one header per invoice, and ENTREGASD, one row per
// product line and acceptance, in the store database) still owes, the
// delivered quantity's rules, and the acceptance that stores a delivery.
// Mode 0 runs right after a sale with the sale's lines; mode 1 opens a
// customer's invoice later. Every value is a bound parameter; the store
// reads run on DMPrincipal's store transaction, an acceptance on a
// transaction of its own (the header and all its rows, or nothing).
#include "common/ClientDataSet.h"

#include <QDate>
#include <QString>

#include <vector>

class TCapturaVenta;

inline const QString kEntregadaExcede = QStringLiteral("La cantidad entregada no puede exceder la cantidad.");
inline const QString kEntregadaNegativa = QStringLiteral("La cantidad entregada no puede ser negativa.");
inline const QString kSinEntregasPendientes =
    QStringLiteral("El número de identificación no tiene entregas de mercancia pendientes.");
inline const QString kFacturaSinPendientes = QStringLiteral("La factura no tiene entregas pendientes.");
inline const QString kPreguntaEntregaParcial = QStringLiteral("La entrega de mercancias se realiza de manera parcial.");

// A delivered quantity as typed: the value kept and the refusal's message
// (empty when accepted). Empty text, above the quantity or negative: 0.
struct TEntregaValidada {
    double Valor = 0;
    QString Mensaje;
};
TEntregaValidada ValidarCantidadEntregada(const QString& texto, double cantidad);

// One ENTREGASD row as read back.
struct TFilaEntrega {
    int Consecutivo = 0;
    int Codigo = 0, Subcodigo = 0, Clase = 0;
    QString Texto, Clasificacion;
    double Cantidad = 0, Entregada = 0;
};
// What is still owed per product (code, subcode), in the order products
// first appear: what was sold minus everything delivered. Rows are taken in
// CONSECUTIVO order: a row with an empty classification whose CANTIDAD is
// exactly the product's owed quantity so far is a later delivery (it owes
// its own CANTIDAD - CANTIDAD_ENTREGADA from then on); any other row is a
// line of the first delivery and adds its own rest. Products owing nothing
// are left out.
struct TSaldoEntrega {
    int Codigo = 0, Subcodigo = 0, Clase = 0;
    QString Texto;
    double Saldo = 0;
};
std::vector<TSaldoEntrega> SaldosEntrega(const std::vector<TFilaEntrega>& filas);

class TControlEntregas {
public:
    // 0 right after a sale, 1 a later delivery.
    int ModoEntrega = 0;
    // The receipt's header and lines, with the capture's header and line
    // fields (ENTREGADA the quantity delivered now, NUEVO_SALDO the rest).
    datos::TClientDataSet CdsControlMaestro, CdsControlDetalle;
    // The customer's invoices under control (mode 1): ALMACEN,
    // NUMERO_FACTURA, TIPO_FACTURA, FECHA.
    datos::TClientDataSet CdsFacturas;

    // Mode 0: the sale's header and its lines with a concept code, a
    // positive quantity and not returned, ENTREGADA 0.
    void PrepararVenta(TCapturaVenta& captura);
    // Mode 1: the ENTREGASM invoices of the customer (buscarPor 1: by the
    // customer's CODIGO_BARRAS). Nothing on a till without network; an
    // unknown affiliation code or a customer without invoices is said.
    bool BuscarEntregas(const QString& cliente, int buscarPor);
    // Mode 1: the invoice's header and what it still owes per product, with
    // the store's name and address from the capture header. False when it
    // owes nothing (said).
    bool CargarFactura(const QString& numero, int tipoFactura, const TCapturaVenta& captura);
    // Stores the acceptance (mode 0 also the ENTREGASM header) in one
    // transaction of its own: all of it or, raising the engine's error,
    // nothing. hoy is the later deliveries' FECHA_ENTREGA.
    void Grabar(const QDate& hoy);
    // NUEVO_SALDO of every line and the delivery print detail
    // (LlenarImpDetalleCen), before the receipt prints.
    void PrepararRecibo();
    void Cerrar();
};
