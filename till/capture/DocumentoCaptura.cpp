#include "till/capture/DocumentoCaptura.h"

#include "common/FncQuorvi.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/einvoice/ConfiguracionFE.h"

#include <QScopeGuard>

bool CajaEnPruebasFE() {
    return DatosCaja.PruebasFE == QLatin1String("S") || DatosCaja.PruebasFEE == QLatin1String("S");
}

void ConfigurarDocumentoElectronico(TCapturaVenta& c, QChar clase) {
    TDatosVenta& v = DatosVenta;
    c.EsDocumentoElectronico = false;
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Transaction& tr = DMPrincipal->IBTranEstacion;
    const bool pruebasFE = DatosCaja.PruebasFE == QLatin1String("S");
    if (CajaEnPruebasFE()) {
        v.ModuloDocumento = 2;
        v.ClaseDocumento = 2;
        if (clase == u'D') {
            v.PrefijoDocumento = pruebasFE ? DatosCaja.PruebasPrefNcFE : DatosCaja.PruebasPrefNcFEE;
            c.EsDocumentoElectronico = EsNotaCreditoElectronica(v.PrefijoDocumento, tr, 2, 2);
        } else {
            v.PrefijoDocumento = pruebasFE ? DatosCaja.PruebasPrefFactFE : DatosCaja.PruebasPrefFactFEE;
            c.EsDocumentoElectronico = EsFacturaElectronica(v.PrefijoDocumento, tr, 2, 2);
        }
        return;
    }
    datos::TClientDataSet& m = c.CdsMaestro;
    if (clase == u'D') {
        const QString caja = QString::number(CadenaAEntero(RegRutas.Caja));
        const int tipoNota = m.FieldByName(QStringLiteral("TIPO_NOTA")).AsInteger();
        if (tipoNota == 1)
            v.PrefijoDocumento = QStringLiteral("DEV") + caja;
        else if (tipoNota == 2)
            v.PrefijoDocumento = QStringLiteral("NAE") + caja;
        v.ModuloDocumento = 2;
        v.ClaseDocumento = 0;
        c.EsDocumentoElectronico = EsNotaCreditoElectronica(v.PrefijoDocumento, tr, 2, 0);
        return;
    }
    const int tipoFactura = m.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
    if (tipoFactura == 2 || tipoFactura == 3) {
        v.PrefijoDocumento = DatosAlmacen.Texto(QStringLiteral("PREFIJO_FACTURAD"));
        v.ModuloDocumento = 1;
        v.ClaseDocumento = 0;
        if (c.EsContingencia && c.TipoContingencia == QLatin1String("V")) {
            v.PrefijoDocumento = DatosAlmacen.Texto(QStringLiteral("PREFIJO_FACTURAD_FE"));
            v.ClaseDocumento = 1;
        }
    } else if (tipoFactura == 1 || tipoFactura == 4) {
        if (TipoNumeracion == u'A' && DatosAlmacen.Si(QStringLiteral("CONSECUTIVOXPARTES"))) {
            v.PrefijoDocumento = DatosAlmacen.Texto(QStringLiteral("PREFIJO_FACTURA"));
            v.ModuloDocumento = 1;
            v.ClaseDocumento = 0;
        } else if (TipoNumeracion == u'C' && DatosCaja.ConsecutivoXPartes == QLatin1String("S")) {
            v.PrefijoDocumento = DatosCaja.PrefijoFactura;
            v.ModuloDocumento = 2;
            v.ClaseDocumento = 0;
        }
        if (c.EsContingencia && c.TipoContingencia == QLatin1String("P")) {
            v.PrefijoDocumento = DatosAlmacen.Texto(QStringLiteral("PREFIJO_FACTURA_FE"));
            v.ModuloDocumento = 1;
            v.ClaseDocumento = 1;
        } else if (c.EsContingencia && c.TipoContingencia == QLatin1String("C")) {
            v.PrefijoDocumento = DatosCaja.PrefijoFacturaFE;
            v.ModuloDocumento = 2;
            v.ClaseDocumento = 1;
        }
    }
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
    q.SetSQL(QStringLiteral("SELECT %1 CONSECUTIVO FROM ALMACEN").arg(QLatin1String(columna)));
    q.ExecQuery();
    if (q.Eof())
        return {};
    const QVariant valor = q.FieldAt(0).AsVariant();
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
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(CadenaAEntero(RegRutas.Caja));
    q.ExecQuery();
    TSeriePruebas s;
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
    return valor.toString().trimmed().isEmpty() ? QVariant() : valor;
}
