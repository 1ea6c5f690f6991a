#pragma once
// Generated sales for the save's fault test and benchmark (the till's records
// they are saved with: RegistrosCaja of ContextoPrueba.h): a POS invoice of
// the till's first cashier with lines of products 10 and 13 of the store
// (each a unit price of 2500 and 500 with 19 % VAT) and two payments, cash
// and a credit card, filled into the capture's sets as the capture screen
// leaves them for the tender.
#include "platform/Reloj.h"
#include "till/core/CapturaVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/tender/GrabacionDocumento.h"

#include "tests/till/core/ContextoPrueba.h"

#include <QRandomGenerator>

namespace prueba {

// A new document of c (the e-document settings of the sale record venta
// forgotten, as a new document forgets them) filled as that sale.
inline void GenerarVenta(TCapturaVenta& c, TDatosVenta& venta, const QString& numeroMostrado, int lineas,
                         QRandomGenerator& azar) {
    c.NuevoDocumento(venta);
    datos::TClientDataSet& m = c.CdsMaestro;
    datos::TClientDataSet& d = c.CdsDetalle;
    double neto = 0, iva = 0;
    for (int i = 0; i < lineas; ++i) {
        const bool arroz = i % 2 == 0;
        const double cantidad = double(azar.bounded(1, 4));
        const double bruto = cantidad * (arroz ? 2500 : 500);
        d.Last();
        d.Insert();
        d.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(++c.UltimoConsecutivoLinea);
        d.FieldByName(QStringLiteral("CLASE")).SetAsInteger(1);
        d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(arroz ? 10 : 13);
        d.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(1);
        d.FieldByName(QStringLiteral("TEXTO")).SetAsString(arroz ? QStringLiteral("ARROZ") : QStringLiteral("DULCE"));
        d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
        d.FieldByName(QStringLiteral("VR_BRUTO")).SetAsFloat(bruto);
        d.FieldByName(QStringLiteral("VR_TOTAL")).SetAsFloat(bruto);
        const double base = std::round(bruto / 1.19 * 100) / 100;
        d.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(base);
        d.FieldByName(QStringLiteral("VR_IVA")).SetAsFloat(bruto - base);
        d.FieldByName(QStringLiteral("TF_IVA")).SetAsFloat(19);
        d.FieldByName(QStringLiteral("EXENCION_IVA")).SetAsInteger(0);
        d.FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(1);
        d.FieldByName(QStringLiteral("CLASIFICACION")).SetAsString(QStringLiteral("01"));
        d.Post();
        neto += bruto;
        iva += bruto - base;
    }
    c.CdsBases.AppendRecord({19, neto - iva, iva});
    const double tarjeta = std::floor(neto / 2);
    m.Edit();
    m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numeroMostrado);
    m.FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(1);
    m.FieldByName(QStringLiteral("CAJA")).SetAsInteger(1);
    m.FieldByName(QStringLiteral("TURNO")).SetAsInteger(1);
    m.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(2);
    m.FieldByName(QStringLiteral("FECHA")).SetAsDateTime(QDateTime(plataforma::Hoy(), QTime(0, 0)));
    m.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("222222222"));
    m.FieldByName(QStringLiteral("TOTAL_BRUTO")).SetAsFloat(neto);
    m.FieldByName(QStringLiteral("TOTAL_IVA")).SetAsFloat(iva);
    m.FieldByName(QStringLiteral("TOTAL_NETO")).SetAsFloat(neto);
    m.FieldByName(QStringLiteral("MODALIDAD1")).SetAsFloat(neto - tarjeta + 1000);  // 1000 of change
    m.FieldByName(QStringLiteral("MODALIDAD3")).SetAsFloat(tarjeta);
    m.Post();
}

// A generated sale turned into a credit note (TIPO_NOTA 1) numbered numero
// that returns all of today's invoice factura (CUFE cufe), refunded in cash:
// every amount negative, the reason code 2.
inline void GenerarDevolucion(TCapturaVenta& c, TDatosVenta& venta, const QString& numero, const QString& factura,
                              const QString& cufe, int lineas, QRandomGenerator& azar) {
    GenerarVenta(c, venta, numero, lineas, azar);
    datos::TClientDataSet& d = c.CdsDetalle;
    for (d.First(); !d.Eof(); d.Next()) {
        d.Edit();
        for (const char* n : {"CANTIDAD", "VR_BRUTO", "VR_TOTAL", "VR_BASE", "VR_IVA"})
            d.FieldByName(QLatin1String(n)).SetAsFloat(-d.FieldByName(QLatin1String(n)).AsFloat());
        d.Post();
    }
    datos::TClientDataSet& b = c.CdsBases;
    for (b.First(); !b.Eof(); b.Next()) {
        b.Edit();
        for (int i = 1; i < b.FieldCount(); ++i)
            b.Fields(i).SetAsFloat(-b.Fields(i).AsFloat());
        b.Post();
    }
    datos::TClientDataSet& m = c.CdsMaestro;
    m.Edit();
    for (const char* n : {"TOTAL_BRUTO", "TOTAL_IVA", "TOTAL_NETO"})
        m.FieldByName(QLatin1String(n)).SetAsFloat(-m.FieldByName(QLatin1String(n)).AsFloat());
    m.FieldByName(QStringLiteral("MODALIDAD1")).SetAsFloat(m.FieldByName(QStringLiteral("TOTAL_NETO")).AsFloat());
    m.FieldByName(QStringLiteral("MODALIDAD3")).SetAsFloat(0);
    m.FieldByName(QStringLiteral("DOC_ORIGEN")).SetAsString(factura);
    m.FieldByName(QStringLiteral("TIPO_NOTA")).SetAsInteger(1);
    m.FieldByName(QStringLiteral("FECHA_ORIGEN")).SetAsDate(plataforma::Hoy());
    m.FieldByName(QStringLiteral("DEVOLUCION_TAG")).SetAsInteger(2);
    m.FieldByName(QStringLiteral("DEVOLUCION_DESC")).SetAsString(QStringLiteral("Anulación de factura electrónica"));
    m.FieldByName(QStringLiteral("VALOR_CUFE")).SetAsString(cufe);
    m.Post();
}

// The generated sale made a credit sale: the card's half financed in n
// monthly instalments of the credit plan.
inline void HacerVentaACredito(TCapturaVenta& c, TGrabacionDocumento& g, int n) {
    datos::TClientDataSet& m = c.CdsMaestro;
    const double financiado = m.FieldByName(QStringLiteral("MODALIDAD3")).AsFloat();
    m.Edit();
    m.FieldByName(QStringLiteral("MODALIDAD3")).SetAsFloat(0);
    m.FieldByName(QStringLiteral("MODALIDAD6")).SetAsFloat(financiado);
    m.Post();
    datos::TClientDataSet& p = c.CdsCredito;
    for (int i = 1; i <= n; ++i) {
        p.Append();
        p.FieldByName(QStringLiteral("NCUOTA")).SetAsInteger(i);
        p.FieldByName(QStringLiteral("FECHA_VENCE")).SetAsDate(plataforma::Hoy().addMonths(i));
        p.FieldByName(QStringLiteral("VR_CUOTA")).SetAsFloat(financiado / n);
        p.FieldByName(QStringLiteral("VR_INTCTE")).SetAsFloat(0);
        p.FieldByName(QStringLiteral("VR_CUOTA_TOTAL")).SetAsFloat(financiado / n);
        p.FieldByName(QStringLiteral("PR_INTCTE")).SetAsFloat(0);
        p.Post();
    }
    g.VentaACredito = true;
}

}  // namespace prueba
