#include "till/printing/ImpresionVenta.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/Moneda.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "printing/Impresora.h"
#include "printing/PaginasImpresas.h"
#include "printing/UntImpresorFormas.h"
#include "till/capture/CalculoLinea.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ContextoCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/printing/DatosImpresionCaja.h"
#include "till/printing/ImpresionDocumento.h"

#include <QScopeGuard>

#include <initializer_list>

using datos::TClientDataSet;
using datos::TDataSet;
using impresion::TSalidaImpresion;

QString CarpetaSalidaCaja(const TRegRutas& rutas) {
    if (rutas.Programa.trimmed().isEmpty())
        return {};
    return plataforma::Ruta({rutas.Programa, u"Archivos"});
}

QString NombreDocumentoImpreso(QChar clase, const QString& numero) {
    const QString parte =
        numero.trimmed().isEmpty() ? plataforma::Ahora().toString(QStringLiteral("yyyyMMdd_HHmmss")) : numero.trimmed();
    return QString(clase) + u'_' + parte;
}

namespace {

const QString kVenta = QStringLiteral("S");

// One print under way: the document, the capture and the screen's steps.
struct TTrabajo {
    TContextoCaja& contexto;
    TCapturaVenta& captura;
    const TDocumentoImpresion& documento;
    const TPasosImpresion& pasos;
    TDMPrincipal& dm;
    TClientDataSet& maestro;
    TClientDataSet& detalle;
    QString numero;

    TSalidaImpresion Preguntar() const {
        TSalidaImpresion salida;
        const bool elegida = pasos.ElegirSalida ? pasos.ElegirSalida(salida) : impresion::ElegirSalidaImpresion(salida);
        return elegida ? salida : TSalidaImpresion{};
    }
    // Straight to the printer when the store prints online, else the preview.
    TSalidaImpresion Directa() const {
        return {true, false, contexto.Almacen.Si(QStringLiteral("IMPRESION_LINEA")) ? qint16(0) : qint16(2)};
    }
    void Pantalla(bool habilitar) const {
        if (pasos.Pantalla)
            pasos.Pantalla(habilitar);
    }
    // The sale's print lines and VAT bases made again from the capture lines.
    void RellenarLineas(void (*llenar)(TDMPrincipal&, const TDataSet&, const QString&), bool todasLasBases) const;
};

void TTrabajo::RellenarLineas(void (*llenar)(TDMPrincipal&, const TDataSet&, const QString&),
                              bool todasLasBases) const {
    Pantalla(false);
    captura.CdsBases.EmptyDataSet();
    TClientDataSet& d = detalle;
    d.DisableControls();
    auto habilitar = qScopeGuard([&d] {
        d.Last();
        d.EnableControls();
    });
    for (d.First(); !d.Eof(); d.Next()) {
        if (EnteroTruncado(d, "CODIGO_CONCEPTO") == 0)
            continue;
        if (todasLasBases) {
            llenar(dm, d, kVenta);
            AcumularBaseIva(captura.CdsBases, d);
        } else {
            if (Texto(d, "IVA_EXCLUIDO") == QLatin1String("N"))
                AcumularBaseIva(captura.CdsBases, d);
            llenar(dm, d, kVenta);
        }
    }
}

// The capture's priced lines into a return's or note's print lines.
void LlenarLineasNota(const TTrabajo& t, void (*llenar)(TDMPrincipal&, const TDataSet&)) {
    TClientDataSet& d = t.detalle;
    d.DisableControls();
    auto habilitar = qScopeGuard([&d] { d.EnableControls(); });
    for (d.First(); !d.Eof(); d.Next())
        if (EnteroTruncado(d, "CODIGO_CONCEPTO") != 0)
            llenar(t.dm, d);
}

struct TSets {
    TClientDataSet* mayor;
    TClientDataSet* lineas;
    TClientDataSet* impuestos;
};

// How the PDF of an electronic document is made.
enum class TSalidaPdf : quint8 {
    Ninguna,            // not an electronic document's print
    EscritorOPregunta,  // the document writer when the machine has it, else the cashier chooses
    YaElegida,          // the output the print asked for serves
    Pregunta,           // the cashier chooses
};

// What a class of document prints with: one row per class (and kind of
// invoice or note).
struct TClaseImpresion {
    QChar clase;
    qint64 tipoFactura;  // -1 any; 1 POS (also 4), 2 sales invoice (also 3), 3 only 3
    qint64 tipoNota;     // -1 any, else TIPO_NOTA
    bool TFormatosPreparados::*preparado;
    QString (*formato)(const TAlmacen&);
    TSets (*sets)(TDMPrincipal&);
    // The print sets filled from the capture.
    void (*llenar)(const TTrabajo&);
    // A missing layout: its message (null: not checked), told as a warning
    // titled "Caja Punto de Venta" that fails the print, else as an
    // information; checked before or after the sets are filled.
    const QString* sinFormato;
    bool sinFormatoEsFalla;
    bool comprobarAntes;
    bool preguntarSalida;  // else straight (online printing) or the preview
    bool fijarImpresora;   // the capture's printer chosen first
    bool papelSiempre;     // printed also when only the PDF was asked
    bool conDatos;         // the customer, store and date of variables 14 and 303
    bool fechasFactura;    // the due date and the resolution's dates
    bool tiquete;          // the store's second, ticket print
    bool terminaRelleno;   // clears the refill of the sale's print lines
    TSalidaPdf pdf;
    TRadicacionPdf (*radicacion)(const TTrabajo&, const QString& formato);
    // The header is the delivered invoice's when the control left one.
    bool encabezadoEntregas;
    // The sale's print sets emptied also when the layout is missing.
    void (*vaciarAdemas)(TDMPrincipal&);
};

TSets SetsVenta(TDMPrincipal& dm) { return {&dm.CdsImpMayor, &dm.CdsImpDetalle, &dm.CdsImpImpuestos}; }
TSets SetsDistribuidor(TDMPrincipal& dm) {
    return {&dm.CdsImpMayorDist, &dm.CdsImpDetalleDist, &dm.CdsImpImpuestosDist};
}
TSets SetsDevolucion(TDMPrincipal& dm) { return {&dm.CdsImpMayDev, &dm.CdsImpDetDev, &dm.CdsImpImpDev}; }
TSets SetsNotaAjuste(TDMPrincipal& dm) { return {&dm.CdsImpMayNae, &dm.CdsImpDetNae, &dm.CdsImpImpNae}; }
TSets SetsBono(TDMPrincipal& dm) { return {&dm.CdsImpBono, &dm.CdsImpDetalleBono, &dm.CdsImpBono}; }
TSets SetsRetiro(TDMPrincipal& dm) {
    return {&dm.CdsImpRetiroMaestro, &dm.CdsImpRetiroMaestro, &dm.CdsImpRetiroMaestro};
}
TSets SetsCotizacion(TDMPrincipal& dm) { return {&dm.CdsImpMayorCot, &dm.CdsImpDetalleCot, &dm.CdsImpImpuestosCot}; }
TSets SetsControl(TDMPrincipal& dm) { return {&dm.CdsImpMayorCen, &dm.CdsImpDetalleCen, &dm.CdsImpImpuestosCen}; }
TSets SetsSeparacion(TDMPrincipal& dm) { return {&dm.CdsImpMayorSep, &dm.CdsImpDetalleSep, &dm.CdsImpImpuestosSep}; }
void VaciarVenta(TDMPrincipal& dm) { datos::VaciarActivos({&dm.CdsImpMayor, &dm.CdsImpDetalle, &dm.CdsImpImpuestos}); }

void LlenarVentaPos(const TTrabajo& t) {
    LlenarImpMayor(t.dm, t.maestro, kVenta);
    if (t.documento.rellenar)
        t.RellenarLineas(&LlenarImpDetalle, false);
    LlenarImpImpuestos(t.dm, t.captura.CdsBases);
}
void LlenarVentaDistribuidor(const TTrabajo& t) {
    LlenarImpMayorDist(t.dm, t.maestro, kVenta);
    if (t.documento.rellenar)
        t.RellenarLineas(&LlenarImpDetalleDist, false);
    LlenarImpImpuestosDist(t.dm, t.captura.CdsBases);
}
void LlenarDevolucion(const TTrabajo& t) {
    LlenarLineasNota(t, [](TDMPrincipal& dm, const TDataSet& d) { LlenarImpDetalle(dm, d, QStringLiteral("D")); });
    LlenarImpMayor(t.dm, t.maestro, QStringLiteral("D"));
}
void LlenarNotaAjuste(const TTrabajo& t) {
    LlenarLineasNota(t, &LlenarImpDetNae);
    LlenarImpMayNae(t.dm, t.maestro);
}
void LlenarBono(const TTrabajo& t) {
    LlenarImpBono(t.dm, t.maestro);
    LlenarImpDetalleBono(t.dm, t.detalle, kVenta);
}
void LlenarRetiro(const TTrabajo& t) { LlenarImpRetiro(t.dm, t.contexto.Venta, t.maestro, t.documento.valorRetiro); }
// Quotes and layaways: line entry has filled their print lines.
void LlenarNada(const TTrabajo&) {}
void LlenarControl(const TTrabajo& t) {
    if (t.documento.maestroControlEntregas)
        LlenarImpMayorCen(t.dm, *t.documento.maestroControlEntregas, kVenta);
}
void LlenarNotaDebito(const TTrabajo& t) {
    LlenarImpMayor(t.dm, t.maestro, kVenta);
    if (t.documento.rellenar) {
        t.RellenarLineas(&LlenarImpDetalle, true);
        t.Pantalla(true);
    }
    LlenarImpImpuestos(t.dm, t.captura.CdsBases);
}

TRadicacionPdf RadicacionVentaPos(const TTrabajo& t, const QString&) {
    const TAlmacen& a = t.contexto.Almacen;
    if (a.Si(QStringLiteral("FORMATO_PDF_DISTRIBUIDOR")))
        return {t.numero, impresion::kAnchoImagenPdf, 1, a.FormatoImpresionD};
    return {t.numero, kAnchoPdfTirilla, 1, a.FormatoImpresion};
}
TRadicacionPdf RadicacionDistribuidor(const TTrabajo& t, const QString& formato) {
    return {t.numero, impresion::kAnchoImagenPdf, 2, formato};
}
// A note reloaded to be filed again is named after its own document type;
// one just saved after the till's.
TRadicacionPdf RadicacionNota(const TTrabajo& t, const QString& formato) {
    const TCaja& caja = t.contexto.Caja;
    const bool pruebas = caja.PruebasFE == QLatin1String("S") || caja.PruebasFEE == QLatin1String("S");
    const TCapturaVenta& c = t.captura;
    const bool recargada = !c.PrefijoDocumentoFE.isEmpty();
    const QString prefijo =
        pruebas ? QString()
                : PrefijoDocumentoElectronico(t.dm.IBTranEstacion,
                                              recargada ? c.PrefijoDocumentoFE : t.contexto.Venta.PrefijoDocumento,
                                              recargada ? c.ModuloDocumentoFE : t.contexto.Venta.ModuloDocumento);
    return {NumeroRadicacionNota(prefijo, t.numero, pruebas), kAnchoPdfTirilla, 3, formato};
}
TRadicacionPdf RadicacionNotaDebito(const TTrabajo& t, const QString& formato) {
    return {t.numero, kAnchoPdfTirilla, 1, formato};
}

QString FormatoVentaPos(const TAlmacen& a) { return a.FormatoImpresion; }
QString FormatoDistribuidor(const TAlmacen& a) { return a.FormatoImpresionD; }
QString FormatoDevolucion(const TAlmacen& a) { return a.FormatoDevolucion; }
QString FormatoNotaAjuste(const TAlmacen& a) { return a.FormatoNotaCredito; }
QString FormatoBono(const TAlmacen& a) { return a.FormatoBono; }
QString FormatoRetiro(const TAlmacen& a) { return a.FormatoRetiroParcial; }
QString FormatoCotizacion(const TAlmacen& a) { return a.FormatoCotizacion; }
QString FormatoControl(const TAlmacen& a) { return a.FormatoControl; }
QString FormatoSeparacion(const TAlmacen& a) { return a.FormatoSeparacion; }
QString FormatoNotaDebito(const TAlmacen& a) { return a.Texto(QStringLiteral("FORMATO_NOTA")).trimmed(); }

using P = TFormatosPreparados;
using S = TSalidaPdf;

// clang-format off
const TClaseImpresion kClases[] = {
    // clase tipoFactura tipoNota preparado formato sets llenar
    //   sinFormato falla antes pregunta fijar papelSiempre conDatos fechas tiquete relleno pdf radicacion entregas vaciarAdemas
    {u'S', 1, -1, &P::Venta, &FormatoVentaPos, &SetsVenta, &LlenarVentaPos,
        nullptr, false, false, false, true, false, true, true, true, true, S::EscritorOPregunta, &RadicacionVentaPos, false, nullptr},
    {u'S', 2, -1, &P::Venta, &FormatoDistribuidor, &SetsDistribuidor, &LlenarVentaDistribuidor,
        &kSinFormatoFacturaVenta, false, true, true, false, false, true, true, false, true, S::YaElegida, &RadicacionDistribuidor, false, &VaciarVenta},
    {u'D', -1, 2, &P::Devolucion, &FormatoNotaAjuste, &SetsNotaAjuste, &LlenarNotaAjuste,
        &kSinFormatoNotaAjuste, true, false, false, true, false, true, false, false, false, S::Pregunta, &RadicacionNota, false, nullptr},
    {u'D', -1, -1, &P::Devolucion, &FormatoDevolucion, &SetsDevolucion, &LlenarDevolucion,
        &kSinFormatoDevolucion, true, false, false, true, false, true, false, false, false, S::Pregunta, &RadicacionNota, false, nullptr},
    {u'B', -1, -1, &P::Bono, &FormatoBono, &SetsBono, &LlenarBono,
        &kSinFormatoBono, true, false, false, true, true, false, false, false, false, S::Ninguna, nullptr, false, nullptr},
    {u'R', -1, -1, &P::Retiro, &FormatoRetiro, &SetsRetiro, &LlenarRetiro,
        &kSinFormatoRetiro, true, false, false, true, true, false, false, false, false, S::Ninguna, nullptr, false, nullptr},
    {u'Z', -1, -1, &P::Venta, &FormatoCotizacion, &SetsCotizacion, &LlenarNada,
        &kSinFormatoCotizacion, false, true, true, false, true, true, false, false, false, S::Ninguna, nullptr, false, nullptr},
    {u'E', -1, -1, &P::Venta, &FormatoControl, &SetsControl, &LlenarControl,
        &kSinFormatoControl, false, true, true, false, true, true, false, false, false, S::Ninguna, nullptr, true, nullptr},
    {u'P', -1, -1, &P::Venta, &FormatoSeparacion, &SetsSeparacion, &LlenarNada,
        &kSinFormatoSeparacion, false, true, true, false, true, true, false, false, false, S::Ninguna, nullptr, false, nullptr},
    {u'N', 3, -1, &P::Venta, &FormatoNotaDebito, &SetsVenta, &LlenarNotaDebito,
        &kSinFormatoNotaDebito, false, true, false, true, false, true, true, false, true, S::Pregunta, &RadicacionNotaDebito, false, nullptr},
};
// clang-format on

bool EsDeTipo(qint64 tipo, qint64 fila) {
    switch (fila) {
    case -1: return true;
    case 1: return tipo == 1 || tipo == 4;
    case 2: return tipo == 2 || tipo == 3;
    default: return tipo == fila;
    }
}

const TClaseImpresion* ClaseDe(QChar clase, const TDataSet& maestro) {
    const qint64 tipoFactura = EnteroTruncado(maestro, "TIPO_FACTURA");
    const qint64 tipoNota = EnteroTruncado(maestro, "TIPO_NOTA");
    for (const TClaseImpresion& f : kClases)
        if (f.clase == clase && EsDeTipo(tipoFactura, f.tipoFactura) && (f.tipoNota < 0 || f.tipoNota == tipoNota))
            return &f;
    return nullptr;
}

// One document through layout formato. encabezado is the document's header;
// without conDatos (vouchers and withdrawal slips) neither store nor
// customer is printed; fechasFactura adds the due date and the
// resolution's dates.
bool ImprimirCon(const TTrabajo& t, const QString& formato, const TSets& sets, const TSalidaImpresion& salida,
                 const TDataSet& encabezado, bool conDatos, bool fechasFactura, const QString& documento) {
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
    const bool datos = conDatos;
    return renderer.ImprimirFormato(
        formato.trimmed().toInt(), sets.lineas, sets.mayor, sets.impuestos, salida.destino, salida.formaContinua,
        salida.horizontal, datos ? Texto(encabezado, "CLIENTE") : QString(), datos ? t.contexto.Almacen.Codigo : 0,
        datos ? fecha : QDateTime(), false, {}, documento, impresion::kAltoImagenPdf, impresion::kAnchoImagenPdf);
}

// The PDF of an electronic document: the printer it is made with, then the filing.
void RadicarPdf(const TTrabajo& t, const TClaseImpresion& fila, const QString& formato) {
    if (fila.pdf == S::EscritorOPregunta) {
        const int escritor = int(impresion::Impresora().Impresoras().indexOf(kImpresoraPdf));
        if (escritor >= 0)
            impresion::Impresora().SeleccionarIndice(escritor);
        else
            t.Preguntar();
    } else if (fila.pdf == S::Pregunta) {
        t.Preguntar();
    }
    if (t.pasos.Radicar)
        t.pasos.Radicar(fila.radicacion(t, formato), t.documento.soloPdf);
}

// The missing layout told as its class tells it; the print's result.
bool AvisarSinFormato(const TClaseImpresion& fila) {
    if (fila.sinFormatoEsFalla) {
        MensajeDlg(*fila.sinFormato, kTituloCaja, mtWarning, mbOK);
        return false;
    }
    MensajeDlg(*fila.sinFormato, {}, mtInformation, mbOK);
    return true;
}

bool Imprimir(const TTrabajo& t, const TClaseImpresion& fila) {
    const QString formato = fila.formato(t.contexto.Almacen);
    const bool falta = fila.sinFormato && formato.trimmed().isEmpty();
    if (falta && fila.comprobarAntes) {
        if (fila.vaciarAdemas)
            fila.vaciarAdemas(t.dm);
        return AvisarSinFormato(fila);
    }
    const TSets sets = fila.sets(t.dm);
    auto vaciar = qScopeGuard([&] {
        datos::VaciarActivos({sets.mayor, sets.lineas, sets.impuestos});
        if (fila.vaciarAdemas)
            fila.vaciarAdemas(t.dm);
    });
    fila.llenar(t);
    if (falta)
        return AvisarSinFormato(fila);
    const TSalidaImpresion salida = fila.preguntarSalida ? t.Preguntar() : t.Directa();
    const TDataSet& encabezado = fila.encabezadoEntregas && t.documento.maestroControlEntregas
                                     ? *t.documento.maestroControlEntregas
                                     : static_cast<const TDataSet&>(t.maestro);
    const QString nombre =
        NombreDocumentoImpreso(fila.clase, fila.clase == u'R' ? QString() : Texto(encabezado, "NUMERO_FACTURA"));
    bool resultado = true;
    if (fila.papelSiempre || !t.documento.soloPdf) {
        if (fila.fijarImpresora)
            impresion::Impresora().SeleccionarIndice(t.captura.IndiceImpresora);
        resultado = ImprimirCon(t, formato, sets, salida, encabezado, fila.conDatos, fila.fechasFactura, nombre);
    }
    if (t.documento.electronico == 1 && fila.pdf != S::Ninguna)
        RadicarPdf(t, fila, formato);
    const QString tiquete = t.contexto.Almacen.Texto(QStringLiteral("FORMATO_TICKET")).trimmed();
    if (fila.tiquete && t.contexto.Almacen.Si(QStringLiteral("IMPRIME_TICKET")) && !tiquete.isEmpty() &&
        tiquete != QLatin1String("0"))
        ImprimirCon(t, tiquete, sets, salida, t.maestro, true, false, nombre + QStringLiteral("_Tiquete"));
    if (fila.terminaRelleno)
        t.documento.rellenar = false;
    return resultado;
}

}  // namespace

bool ImprimirDocumento(TContextoCaja& contexto, TCapturaVenta& captura, const TDocumentoImpresion& documento,
                       const TPasosImpresion& pasos) {
    const TClaseImpresion* fila = ClaseDe(documento.clase, captura.CdsMaestro);
    if (!fila || !(FormatosPreparados.*(fila->preparado)))
        return true;
    const TTrabajo trabajo{contexto,           captura,
                           documento,          pasos,
                           contexto.Datos,     captura.CdsMaestro,
                           captura.CdsDetalle, Texto(captura.CdsMaestro, "NUMERO_FACTURA")};
    return Imprimir(trabajo, *fila);
}
