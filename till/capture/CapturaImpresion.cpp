#include "till/capture/FrmPsEstCaptura.h"

#include "common/FncQuorvi.h"
#include "platform/Mensajes.h"
#include "platform/Reloj.h"
#include "printing/ImpresionDocumentos.h"
#include "printing/Impresora.h"
#include "printing/PaginasImpresas.h"
#include "printing/UntImpresorFormas.h"
#include "till/capture/CalculoLinea.h"
#include "till/capture/EntradaLinea.h"
#include "till/core/ControlesCaja.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/printing/DatosImpresionCaja.h"
#include "till/printing/ImpresionDocumento.h"
#include "till/printing/ImpresionVenta.h"

#include <QScopeGuard>

#include <initializer_list>

using datos::TClientDataSet;
using datos::TDataSet;
using impresion::TSalidaImpresion;

namespace {

const QString kVenta = QStringLiteral("S");

qint64 Entero(const TDataSet& ds, const char* campo) {
    return qint64(ds.FieldByName(QString::fromLatin1(campo)).AsFloat());
}
QString Texto(const TDataSet& ds, const char* campo) { return ds.FieldByName(QString::fromLatin1(campo)).AsString(); }

bool SinFormato(const QString& formato) { return formato.trimmed().isEmpty(); }

// The printer dialog of the documents that ask where they go; cancelled, it
// leaves continuous forms and landscape off and the screen preview.
TSalidaImpresion PreguntarSalida() {
    TSalidaImpresion salida;
    if (!impresion::ElegirSalidaImpresion(salida))
        salida = TSalidaImpresion{};
    return salida;
}

// One document through layout formato. encabezado is the document's header
// (null for vouchers and withdrawal slips, which carry neither store nor
// customer); fechasFactura adds the due date and the resolution's dates.
bool ImprimirCon(const QString& formato, TDataSet* lineas, TDataSet* impuestos, TDataSet* maestro,
                 const TSalidaImpresion& salida, const TDataSet& encabezado, bool conDatos, bool fechasFactura,
                 const QString& documento) {
    impresion::TFrmImpresorFormas renderer;
    // An empty date keeps the renderer's day zero.
    auto poner = [&encabezado](const char* campo, QDateTime& fecha) {
        const datos::TField& f = encabezado.FieldByName(QString::fromLatin1(campo));
        if (!f.IsNull())
            fecha = f.AsDateTime();
    };
    poner("FECHA", renderer.FechaDocumento);
    const QDateTime fecha = renderer.FechaDocumento;
    renderer.HoraDocumento = plataforma::Ahora();
    if (fechasFactura) {
        poner("FECHA_VENCIMIENTO", renderer.Fecha124);
        poner("FECHA_EXPEDICION_RES", renderer.Fecha132);
        poner("FECHA_VENCIMIENTO_RES", renderer.Fecha133);
    }
    return renderer.ImprimirFormato(
        formato.trimmed().toInt(), lineas, maestro, impuestos, salida.destino, salida.formaContinua, salida.horizontal,
        conDatos ? Texto(encabezado, "CLIENTE") : QString(), conDatos ? DatosAlmacen.Codigo : 0,
        conDatos ? fecha : QDateTime(), false, {}, documento, impresion::kAltoImagenPdf, impresion::kAnchoImagenPdf);
}

}  // namespace

void TFrmPsEstCaptura::RellenarLineasImpresion(void (*llenar)(const datos::TDataSet&, const QString&),
                                               bool todasLasBases) {
    TCapturaVenta& c = captura_;
    HabilitarControles(this, false, false, &c.CdsMaestro);
    if (entrada_)
        entrada_->LimpiarObsequio();
    c.CdsBases.EmptyDataSet();
    TClientDataSet& d = c.CdsDetalle;
    d.DisableControls();
    auto habilitar = qScopeGuard([&d] {
        d.Last();
        d.EnableControls();
    });
    for (d.First(); !d.Eof(); d.Next()) {
        if (Entero(d, "CODIGO_CONCEPTO") == 0)
            continue;
        if (todasLasBases) {
            llenar(d, kVenta);
            AcumularBaseIva(c.CdsBases, d);
        } else {
            if (Texto(d, "IVA_EXCLUIDO") == QLatin1String("N"))
                AcumularBaseIva(c.CdsBases, d);
            llenar(d, kVenta);
        }
    }
}

bool TFrmPsEstCaptura::ImprimirDocumento(QChar clase, int electronico, bool soloPdf) {
    TDMPrincipal& dm = *DMPrincipal;
    TCapturaVenta& c = captura_;
    TClientDataSet& m = c.CdsMaestro;
    TClientDataSet& d = c.CdsDetalle;
    bool resultado = true;
    // Straight to the printer when the store prints online, else the preview.
    const TSalidaImpresion directa{true, false,
                                   DatosAlmacen.Si(QStringLiteral("IMPRESION_LINEA")) ? qint16(0) : qint16(2)};
    auto fijarImpresora = [&c] { impresion::Impresora().SeleccionarIndice(c.IndiceImpresora); };
    const QString numero = Texto(m, "NUMERO_FACTURA");
    // Filed under the header's standard: the stamping writes it there, and a
    // document reloaded to be filed again carries its own (the till's last
    // stamping may have been of another kind).
    auto radicar = [&](const QString& documento, int ancho, qint16 clasePdf, const QString& formato) {
        GenerarRadicarPdf(documento, FechaAPeriodo(m.FieldByName(QStringLiteral("FECHA")).AsDateTime().date()),
                          Texto(m, "ESTANDARDIAN"), soloPdf ? 1 : 0, ancho, impresion::kAltoImagenPdf, clasePdf,
                          formato.trimmed().toInt(), 0);
    };
    const qint64 tipoFactura = Entero(m, "TIPO_FACTURA");

    switch (clase.unicode()) {
    case u'S': {
        if (!FormatosPreparados.Venta)
            break;
        auto vaciarVenta = qScopeGuard([&dm] {
            datos::VaciarActivos({&dm.CdsImpMayor, &dm.CdsImpDetalle, &dm.CdsImpImpuestos});
        });
        if (tipoFactura == 1 || tipoFactura == 4) {
            LlenarImpMayor(m, kVenta);
            if (RellenarImpresion)
                RellenarLineasImpresion(&LlenarImpDetalle, false);
            LlenarImpImpuestos(c.CdsBases);
            if (!soloPdf) {
                fijarImpresora();
                resultado = ImprimirCon(DatosAlmacen.FormatoImpresion, &dm.CdsImpDetalle, &dm.CdsImpImpuestos,
                                        &dm.CdsImpMayor, directa, m, true, true, NombreDocumentoImpreso(clase, numero));
            }
            if (electronico == 1) {
                // The PDF goes through the document writer when the machine
                // has it; else the cashier chooses.
                const int pdf = int(impresion::Impresora().Impresoras().indexOf(kImpresoraPdf));
                if (pdf >= 0)
                    impresion::Impresora().SeleccionarIndice(pdf);
                else
                    PreguntarSalida();
                if (DatosAlmacen.Si(QStringLiteral("FORMATO_PDF_DISTRIBUIDOR")))
                    radicar(numero, impresion::kAnchoImagenPdf, 1, DatosAlmacen.FormatoImpresionD);
                else
                    radicar(numero, kAnchoPdfTirilla, 1, DatosAlmacen.FormatoImpresion);
            }
            const QString ticket = DatosAlmacen.Texto(QStringLiteral("FORMATO_TICKET")).trimmed();
            if (DatosAlmacen.Si(QStringLiteral("IMPRIME_TICKET")) && !ticket.isEmpty() && ticket != QLatin1String("0"))
                ImprimirCon(ticket, &dm.CdsImpDetalle, &dm.CdsImpImpuestos, &dm.CdsImpMayor, directa, m, true, false,
                            NombreDocumentoImpreso(clase, numero) + QStringLiteral("_Tiquete"));
            RellenarImpresion = false;
        } else if (tipoFactura == 2 || tipoFactura == 3) {
            if (SinFormato(DatosAlmacen.FormatoImpresionD)) {
                MensajeDlg(kSinFormatoFacturaVenta, {}, mtInformation, mbOK);
                break;
            }
            LlenarImpMayorDist(m, kVenta);
            if (RellenarImpresion)
                RellenarLineasImpresion(&LlenarImpDetalleDist, false);
            LlenarImpImpuestosDist(c.CdsBases);
            const TSalidaImpresion salida = PreguntarSalida();
            if (!soloPdf)
                resultado =
                    ImprimirCon(DatosAlmacen.FormatoImpresionD, &dm.CdsImpDetalleDist, &dm.CdsImpImpuestosDist,
                                &dm.CdsImpMayorDist, salida, m, true, true, NombreDocumentoImpreso(clase, numero));
            if (electronico == 1)
                radicar(numero, impresion::kAnchoImagenPdf, 2, DatosAlmacen.FormatoImpresionD);
            datos::VaciarActivos({&dm.CdsImpMayorDist, &dm.CdsImpDetalleDist, &dm.CdsImpImpuestosDist});
            RellenarImpresion = false;
        }
        break;
    }
    case u'D': {
        if (!FormatosPreparados.Devolucion)
            break;
        const bool nota = Entero(m, "TIPO_NOTA") == 2;
        TClientDataSet& mayor = nota ? dm.CdsImpMayNae : dm.CdsImpMayDev;
        TClientDataSet& lineas = nota ? dm.CdsImpDetNae : dm.CdsImpDetDev;
        TClientDataSet& impuestos = nota ? dm.CdsImpImpNae : dm.CdsImpImpDev;
        auto vaciar = qScopeGuard([&] { datos::VaciarActivos({&mayor, &lineas, &impuestos}); });
        {
            d.DisableControls();
            auto habilitar = qScopeGuard([&d] { d.EnableControls(); });
            for (d.First(); !d.Eof(); d.Next())
                if (Entero(d, "CODIGO_CONCEPTO") != 0) {
                    if (nota)
                        LlenarImpDetNae(d);
                    else
                        LlenarImpDetalle(d, QStringLiteral("D"));
                }
        }
        if (nota)
            LlenarImpMayNae(m);
        else
            LlenarImpMayor(m, QStringLiteral("D"));
        const QString& formato = nota ? DatosAlmacen.FormatoNotaCredito : DatosAlmacen.FormatoDevolucion;
        if (SinFormato(formato)) {
            MensajeDlg(nota ? kSinFormatoNotaAjuste : kSinFormatoDevolucion, kTituloCaja, mtWarning, mbOK);
            resultado = false;
            break;
        }
        if (!soloPdf) {
            fijarImpresora();
            resultado = ImprimirCon(formato, &lineas, &impuestos, &mayor, directa, m, true, false,
                                    NombreDocumentoImpreso(clase, numero));
        }
        if (electronico == 1) {
            const bool pruebas =
                DatosCaja.PruebasFE == QLatin1String("S") || DatosCaja.PruebasFEE == QLatin1String("S");
            // A note reloaded to be filed again is named after its own
            // document type; one just saved after the till's.
            const bool recargada = !c.PrefijoDocumentoFE.isEmpty();
            const QString prefijo =
                pruebas ? QString()
                        : PrefijoDocumentoElectronico(recargada ? c.PrefijoDocumentoFE : DatosVenta.PrefijoDocumento,
                                                      recargada ? c.ModuloDocumentoFE : DatosVenta.ModuloDocumento);
            PreguntarSalida();
            radicar(NumeroRadicacionNota(prefijo, numero, pruebas), kAnchoPdfTirilla, 3, formato);
        }
        break;
    }
    case u'B': {
        if (!FormatosPreparados.Bono)
            break;
        auto vaciar = qScopeGuard([&dm] { datos::VaciarActivos({&dm.CdsImpBono, &dm.CdsImpDetalleBono}); });
        LlenarImpBono(m);
        LlenarImpDetalleBono(d, kVenta);
        fijarImpresora();
        if (SinFormato(DatosAlmacen.FormatoBono)) {
            MensajeDlg(kSinFormatoBono, kTituloCaja, mtWarning, mbOK);
            resultado = false;
        } else {
            resultado = ImprimirCon(DatosAlmacen.FormatoBono, &dm.CdsImpDetalleBono, &dm.CdsImpBono, &dm.CdsImpBono,
                                    directa, m, false, false, NombreDocumentoImpreso(clase, numero));
        }
        break;
    }
    case u'R': {
        if (!FormatosPreparados.Retiro)
            break;
        auto vaciar = qScopeGuard([&dm] { datos::VaciarActivos({&dm.CdsImpRetiroMaestro}); });
        LlenarImpRetiro(m, ValorRetiroImpresion);
        fijarImpresora();
        if (SinFormato(DatosAlmacen.FormatoRetiroParcial)) {
            MensajeDlg(kSinFormatoRetiro, kTituloCaja, mtWarning, mbOK);
            resultado = false;
        } else {
            // A withdrawal has no number of its own: it is named by its time.
            resultado = ImprimirCon(DatosAlmacen.FormatoRetiroParcial, &dm.CdsImpRetiroMaestro, &dm.CdsImpRetiroMaestro,
                                    &dm.CdsImpRetiroMaestro, directa, m, false, false,
                                    NombreDocumentoImpreso(clase, QString()));
        }
        break;
    }
    case u'Z':
    case u'E':
    case u'P': {
        if (!FormatosPreparados.Venta)
            break;
        const bool cotizacion = clase == u'Z', control = clase == u'E';
        const QString& formato = cotizacion ? DatosAlmacen.FormatoCotizacion
                                 : control  ? DatosAlmacen.FormatoControl
                                            : DatosAlmacen.FormatoSeparacion;
        if (SinFormato(formato)) {
            MensajeDlg(cotizacion ? kSinFormatoCotizacion
                       : control  ? kSinFormatoControl
                                  : kSinFormatoSeparacion,
                       {}, mtInformation, mbOK);
            break;
        }
        TClientDataSet& mayor = cotizacion ? dm.CdsImpMayorCot : control ? dm.CdsImpMayorCen : dm.CdsImpMayorSep;
        TClientDataSet& lineas = cotizacion ? dm.CdsImpDetalleCot : control ? dm.CdsImpDetalleCen : dm.CdsImpDetalleSep;
        TClientDataSet& impuestos = cotizacion ? dm.CdsImpImpuestosCot
                                    : control  ? dm.CdsImpImpuestosCen
                                               : dm.CdsImpImpuestosSep;
        auto vaciar = qScopeGuard([&] { datos::VaciarActivos({&mayor, &lineas, &impuestos}); });
        // A delivery receipt is the delivered invoice's, whatever document
        // the screen holds by now (a later delivery runs over a new one).
        const TDataSet& encabezado = control && MaestroControlEntregas ? *MaestroControlEntregas : m;
        if (control && MaestroControlEntregas)
            LlenarImpMayorCen(*MaestroControlEntregas, kVenta);
        const TSalidaImpresion salida = PreguntarSalida();
        resultado = ImprimirCon(formato, &lineas, &impuestos, &mayor, salida, encabezado, true, false,
                                NombreDocumentoImpreso(clase, Texto(encabezado, "NUMERO_FACTURA")));
        break;
    }
    case u'N': {
        const QString formato = DatosAlmacen.Texto(QStringLiteral("FORMATO_NOTA")).trimmed();
        if (!FormatosPreparados.Venta || tipoFactura != 3)
            break;
        if (SinFormato(formato)) {
            MensajeDlg(kSinFormatoNotaDebito, {}, mtInformation, mbOK);
            break;
        }
        auto vaciarVenta = qScopeGuard([&dm] {
            datos::VaciarActivos({&dm.CdsImpMayor, &dm.CdsImpDetalle, &dm.CdsImpImpuestos});
        });
        LlenarImpMayor(m, kVenta);
        if (RellenarImpresion) {
            RellenarLineasImpresion(&LlenarImpDetalle, true);
            HabilitarControles(this, true, true, &m);
            if (entrada_)
                entrada_->LimpiarObsequio();
        }
        LlenarImpImpuestos(c.CdsBases);
        if (!soloPdf) {
            fijarImpresora();
            resultado = ImprimirCon(formato, &dm.CdsImpDetalle, &dm.CdsImpImpuestos, &dm.CdsImpMayor, directa, m, true,
                                    true, NombreDocumentoImpreso(clase, numero));
        }
        if (electronico == 1) {
            PreguntarSalida();
            radicar(numero, kAnchoPdfTirilla, 1, formato);
        }
        RellenarImpresion = false;
        break;
    }
    default: break;
    }
    return resultado;
}
