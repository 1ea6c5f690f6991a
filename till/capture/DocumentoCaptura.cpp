/*
 * Settles which prefix, module and class number the open document, then asks the station
 * definitions whether that combination is electronic. The choice runs from the test mode through
 * credit notes to invoices, and the first two return early, so the validity dates and ESTANDARDIAN
 * are written for invoices outside test mode. The counter readers are independent of that choice
 * and use the queries shared through DMPrincipal. In those readers a TParTransaccion is built
 * before the guard that closes the query, so on leaving the function the query closes first and
 * the transaction pair ends after it.
 */
#include "till/capture/DocumentoCaptura.h"

#include "common/FncQuorvi.h"
#include "common/UtilidadesBaseDatos.h"
#include "till/core/ContextoCaja.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/einvoice/ConfiguracionFE.h"

#include <QScopeGuard>

bool CajaEnPruebasFE(const TCaja& caja) {
    return caja.PruebasFE == QLatin1String("S") || caja.PruebasFEE == QLatin1String("S");
}
bool CajaEnPruebasFE() { return CajaEnPruebasFE(DatosCaja); }

void ConfigurarDocumentoElectronico(TContextoCaja& contexto, TCapturaVenta& c, QChar clase) {
    TDatosVenta& v = contexto.Venta;
    const TCaja& caja = contexto.Caja;
    const TAlmacen& almacen = contexto.Almacen;
    c.EsDocumentoElectronico = false;
    fb::Transaction& tr = contexto.Datos.IBTranEstacion;
    TParTransaccion par(tr);
    const bool pruebasFE = caja.PruebasFE == QLatin1String("S");
    if (CajaEnPruebasFE(caja)) {
        // Test mode replaces the numbering whatever the document type. When both flags are "S" the
        // FE prefix wins over the FEE one, because pruebasFE is asked first.
        v.ModuloDocumento = 2;
        v.ClaseDocumento = 2;
        if (clase == u'D') {
            v.PrefijoDocumento = pruebasFE ? caja.PruebasPrefNcFE : caja.PruebasPrefNcFEE;
            c.EsDocumentoElectronico = EsNotaCreditoElectronica(v.PrefijoDocumento, tr, 2, 2);
        } else {
            v.PrefijoDocumento = pruebasFE ? caja.PruebasPrefFactFE : caja.PruebasPrefFactFEE;
            c.EsDocumentoElectronico = EsFacturaElectronica(v.PrefijoDocumento, tr, 2, 2);
        }
        return;
    }
    datos::TClientDataSet& m = c.CdsMaestro;
    if (clase == u'D') {
        const int tipoNota = m.FieldByName(QStringLiteral("TIPO_NOTA")).AsInteger();
        // For another TIPO_NOTA the prefix stays as the sale record had it on entry, and the
        // electronic check below runs with that prefix.
        if (tipoNota == kNotaDevolucion || tipoNota == kNotaAjuste)
            v.PrefijoDocumento = TipoNotaCaja(CadenaAEntero(contexto.Rutas.Caja), tipoNota);
        v.ModuloDocumento = 2;
        v.ClaseDocumento = 0;
        c.EsDocumentoElectronico = EsNotaCreditoElectronica(v.PrefijoDocumento, tr, 2, 0);
        return;
    }
    const int tipoFactura = m.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
    // Types 2 and 3 take the store's PREFIJO_FACTURAD without looking at TipoNumeracion; a
    // contingency of type "V" then swaps in the _FE prefix and class 1.
    if (tipoFactura == 2 || tipoFactura == 3) {
        v.PrefijoDocumento = almacen.Texto(QStringLiteral("PREFIJO_FACTURAD"));
        v.ModuloDocumento = 1;
        v.ClaseDocumento = 0;
        if (c.EsContingencia && c.TipoContingencia == QLatin1String("V")) {
            v.PrefijoDocumento = almacen.Texto(QStringLiteral("PREFIJO_FACTURAD_FE"));
            v.ClaseDocumento = 1;
        }
    } else if (tipoFactura == 1 || tipoFactura == 4) {
        // When neither numbering condition holds, prefix, module and class keep the values they
        // had on entry, unless a contingency below sets them.
        if (contexto.TipoNumeracion == u'A' && almacen.Si(QStringLiteral("CONSECUTIVOXPARTES"))) {
            v.PrefijoDocumento = almacen.Texto(QStringLiteral("PREFIJO_FACTURA"));
            v.ModuloDocumento = 1;
            v.ClaseDocumento = 0;
        } else if (contexto.TipoNumeracion == u'C' && caja.ConsecutivoXPartes == QLatin1String("S")) {
            v.PrefijoDocumento = caja.PrefijoFactura;
            v.ModuloDocumento = 2;
            v.ClaseDocumento = 0;
        }
        // Tested after the normal numbering so that it overrides it: with numbering 'C' and
        // contingency "P", the till prefix and module 2 just written become the store's
        // PREFIJO_FACTURA_FE, module 1 and class 1.
        if (c.EsContingencia && c.TipoContingencia == QLatin1String("P")) {
            v.PrefijoDocumento = almacen.Texto(QStringLiteral("PREFIJO_FACTURA_FE"));
            v.ModuloDocumento = 1;
            v.ClaseDocumento = 1;
        } else if (c.EsContingencia && c.TipoContingencia == QLatin1String("C")) {
            v.PrefijoDocumento = caja.PrefijoFacturaFE;
            v.ModuloDocumento = 2;
            v.ClaseDocumento = 1;
        }
    }
    // These three lookups share the key prefix, module and class, so they must stay below the
    // branches that finish writing it.
    c.EsDocumentoElectronico = EsFacturaElectronica(v.PrefijoDocumento, tr, v.ModuloDocumento, v.ClaseDocumento);
    const TVigencia vigencia = VigenciaResolucion(v.PrefijoDocumento, tr, v.ModuloDocumento, v.ClaseDocumento);
    c.InicioResolucion = vigencia.Inicio;
    c.FinResolucion = vigencia.Fin;
    const QString estandar = ObtenerEstandarDian(v.PrefijoDocumento, tr, v.ModuloDocumento, v.ClaseDocumento);
    m.Edit();
    m.FieldByName(QStringLiteral("ESTANDARDIAN")).SetAsString(estandar);
    m.Post();
}

// ---- Counters -----------------------------------------------------------------------

QVariant LeerConsecutivoTienda(const char* columna) {
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSqlAdm;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    // A column name cannot be a bound SQL parameter, so it is pasted into the text; columna must
    // therefore be a literal of the code.
    q.SetSQL(QStringLiteral("SELECT %1 CONSECUTIVO FROM ALMACEN").arg(QLatin1String(columna)));
    q.ExecQuery();
    if (q.Eof())
        return {};
    const QVariant valor = q.FieldAt(0).AsVariant();
    // A blank value counts as missing, while a stored 0 comes back as a value, so the caller can
    // tell the two apart.
    return valor.toString().trimmed().isEmpty() ? QVariant() : valor;
}

TSeriePruebas LeerSeriePruebas(bool pruebasFE, bool notas) {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    if (notas)
        q.SetSQL(pruebasFE ? QStringLiteral("SELECT PRUEBAS_PREF_NC_FE PREFIJO, PRUEBAS_CONS_INI_NC_FE CONSECUTIVO "
                                            "FROM CAJA WHERE CODIGO = :CODIGO")
                           : QStringLiteral("SELECT PRUEBAS_PREF_NC_FEE PREFIJO, PRUEBAS_CONS_INI_NC_FEE "
                                            "CONSECUTIVO FROM CAJA WHERE CODIGO = :CODIGO"));
    else
        q.SetSQL(pruebasFE ? QStringLiteral("SELECT PRUEBAS_PREF_FACT_FE PREFIJO, PRUEBAS_CONS_INI_FACT_FE "
                                            "CONSECUTIVO FROM CAJA WHERE CODIGO = :CODIGO")
                           : QStringLiteral("SELECT PRUEBAS_PREF_FACT_FEE PREFIJO, PRUEBAS_CONS_INI_FACT_FEE "
                                            "CONSECUTIVO FROM CAJA WHERE CODIGO = :CODIGO"));
    // The till is the one of the registered paths, unlike LeerContingenciaCaja, which receives its
    // number. The two columns are read by position below: prefix first, counter second.
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(CadenaAEntero(RegRutas.Caja));
    q.ExecQuery();
    TSeriePruebas s;
    // Without a row for this till the result keeps an empty prefix and counter 0.
    if (!q.Eof()) {
        s.Prefijo = q.FieldAt(0).AsString().trimmed();
        s.Consecutivo = q.FieldAt(1).AsInteger();
    }
    return s;
}

QVariant LeerContingenciaCaja(qint32 caja) {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("SELECT CONSECUTIVO_FACTURA_FE CONTINGENCIA FROM CAJA WHERE CODIGO =:CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(caja);
    q.ExecQuery();
    if (q.Eof())
        return {};
    const QVariant valor = q.FieldAt(0).AsVariant();
    // Same rule as LeerConsecutivoTienda: no row or a blank value is null, and 0 is a value.
    return valor.toString().trimmed().isEmpty() ? QVariant() : valor;
}
