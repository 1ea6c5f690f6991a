/*
 * Builds the listing of the documents in a date range, with a warning line above each one whose
 * date or number does not follow from the document before it. The constructor reads the rows into
 * IBQryDatos and sums them, then sets up bands whose lambdas read the rows, sums and parameters
 * when called. The warnings depend on state carried from row to row: the detail band compares with
 * the previous document, and its child band then records the current one. The lambdas capture
 * this, so the object must stay in place while it prints.
 */
#include "backoffice/reports/UntPsInfoConsecutivoFactura.h"

#include "backoffice/reports/LanzadorReportes.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/LecturaTransaccion.h"
#include "platform/Reloj.h"

namespace {

using impresion::kAnchoInforme;
using impresion::kDerechaInforme;
using impresion::kIzquierdaInforme;
using impresion::kRenglonInforme;
using impresion::TBandaInforme;

const QString kMascara = QStringLiteral("###0,.00");
// The columns: document, date, then the five amounts.
const QRectF kDocumento(0, 0, 150, kRenglonInforme);
const QRectF kFecha(155, 0, 70, kRenglonInforme);
// Each column starts 98 after the one before and is 94 wide: 230 to 324 for i = 0, 622 to 716 for
// i = 4.
QRectF Monto(int i) { return {230.0 + i * 98.0, 0, 94, kRenglonInforme}; }
// This order also fixes the heading texts and the index in totales_, so all three change together.
const char* const kTotales[] = {"TOTAL_BRUTO", "TOTAL_DESCUENTO", "TOTAL_IVA", "TOTAL_CONSUMO", "TOTAL_PAGO"};

}  // namespace

QString AvisoConsecutivo(bool validarFecha, bool validarFactura, qint32 fechaAnterior, const QString& numeroAnterior,
                         qint32 fecha, const QString& numero) {
    QString aviso;
    if (validarFecha && fecha < fechaAnterior)
        aviso = kAvisoFecha;
    if (validarFactura) {
        // Only what CopiarDesde returns is compared, not the full number. A repeated number is
        // accepted like the next one: after 102, both 102 and 103 pass and 104 warns.
        const QString actual = CopiarDesde(numero, 5), previo = CopiarDesde(numeroAnterior, 5);
        QString siguiente;
        try {
            siguiente = IncrementarCodigo(previo);
        } catch (const plataforma::Error&) {
            // Digits too many to count on: only the same number follows.
        }
        if (actual != previo && actual != siguiente)
            aviso = aviso.isEmpty() ? kAvisoFactura : kAvisoFacturaYFecha;
    }
    return aviso;
}

QString LineaElaboracion(const QDate& elaboracion, const QDateTime& ahora) {
    QString linea = QStringLiteral("Este informe se elaboró el ") + QString::number(elaboracion.day()) +
                    QStringLiteral(" de ") + TipoOracion(NombrePeriodo(qint16(elaboracion.month()), 0)) +
                    (elaboracion.year() <= 1999 ? QStringLiteral(" de ") : QStringLiteral(" del año ")) +
                    QString::number(elaboracion.year());
    // The time is added only when the given day is today; for another day the line ends at the
    // year.
    if (elaboracion == ahora.date())
        linea += QStringLiteral(", ") + FormatDateTime(QStringLiteral("h:nn AM/PM"), ahora);
    return linea;
}

TFrmPsInfoConsecutivoFactura::TFrmPsInfoConsecutivoFactura(fb::Transaction& tr,
                                                           const TParametrosConsecutivo& parametros)
    : parametros_(parametros) {
    Leer(tr);
    Construir();
}

void TFrmPsInfoConsecutivoFactura::Leer(fb::Transaction& tr) {
    // Declared before the query so that it is destroyed after it.
    const fb::LecturaEnTransaccion lectura(tr);
    // The sort by number is what makes neighbouring rows comparable for the warnings. Nulls count
    // as zero, so one missing part does not blank a sum. The discount adds three columns, and the
    // net value is the payment less change and donation: 50000 - 4000 - 500 gives 45500.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT CAST(NUMERO_FACTURA AS VARCHAR(40)) NUMERO_FACTURA, FECHA, "
                               "CAST(COALESCE(TOTAL_BRUTO, 0) AS NUMERIC(18,4)) TOTAL_BRUTO, "
                               "CAST(COALESCE(TOTAL_DESCUENTO, 0) + COALESCE(DTO_TOTAL, 0) + "
                               "COALESCE(DTO_TOTAL_ADICIONAL, 0) AS NUMERIC(18,4)) TOTAL_DESCUENTO, "
                               "CAST(COALESCE(TOTAL_IVA, 0) AS NUMERIC(18,4)) TOTAL_IVA, "
                               "CAST(COALESCE(TOTAL_PAGO, 0) - COALESCE(TOTAL_VUELTAS, 0) - COALESCE(TOTAL_DONACION, "
                               "0) AS NUMERIC(18,4)) TOTAL_PAGO, "
                               "CAST(COALESCE(TOTAL_CONSUMO, 0) AS NUMERIC(18,4)) TOTAL_CONSUMO "
                               "FROM MOVIMIENTOM WHERE FECHA BETWEEN :DESDE AND :HASTA ORDER BY NUMERO_FACTURA"));
    q.ParamByName(QStringLiteral("DESDE")).SetDate(parametros_.desde);
    q.ParamByName(QStringLiteral("HASTA")).SetDate(parametros_.hasta);
    q.ExecQuery();
    IBQryDatos.Close();
    IBQryDatos.CargarConsulta(q);
    q.Close();
    // Adds to totales_ without clearing it, so this relies on running once per object. The sums
    // stay in Moneda and become doubles only when formatted.
    for (IBQryDatos.First(); !IBQryDatos.Eof(); IBQryDatos.Next())
        for (int i = 0; i < 5; ++i)
            totales_[i] += IBQryDatos.FieldByName(QLatin1String(kTotales[i])).AsCurrency();
    IBQryDatos.First();
}

void TFrmPsInfoConsecutivoFactura::Construir() {
    const QString periodo = QStringLiteral(" de ") + FechaACadena(parametros_.desde) + QStringLiteral(" a ") +
                            FechaACadena(parametros_.hasta);
    const QString nombre = QStringLiteral("Consecutivo de facturas") + periodo;
    informe_.Titulo = QStringLiteral("Consecutivo de facturas");
    informe_.Datos = &IBQryDatos;
    // Empty parts are skipped, so a lone second line moves up to the first place; value() gives an
    // empty string for a missing one.
    const QStringList empresa = parametros_.encabezadoDosLineas.split(u'\r', Qt::SkipEmptyParts);
    reportes::PonerMarcoInforme(informe_, empresa.value(0), empresa.value(1), nombre,
                                parametros_.encabezadoUnaLinea.trimmed(), kAnchoInforme);
    // Every pass starts with no previous document.
    informe_.BandaTitulo.AntesDeImprimir = [this](TBandaInforme&) {
        // Without this reset, the first document of a second pass would be compared with the last
        // one of the pass before.
        hayAnterior_ = false;
        aviso_.clear();
    };
    // Only the page header is switched off; the reset above belongs to the title band and does not
    // depend on this setting.
    informe_.EncabezadoPagina.Habilitada = parametros_.imprimirTitulos;

    TBandaInforme& c = informe_.EncabezadoColumnas;
    c.Alto = kRenglonInforme + 6;
    c.Texto(kDocumento, QStringLiteral("DOCUMENTO"), kIzquierdaInforme, true);
    c.Texto(kFecha, QStringLiteral("FECHA"), kIzquierdaInforme, true);
    const QStringList titulos{QStringLiteral("VR.BRUTO"), QStringLiteral("DESCUENTO"), QStringLiteral("VALOR IVA"),
                              QStringLiteral("CONSUMO"), QStringLiteral("VALOR NETO")};
    for (int i = 0; i < 5; ++i)
        c.Texto(Monto(i), titulos[i], kDerechaInforme, true);
    c.Linea(0, kRenglonInforme + 2, kAnchoInforme);

    const auto campo = [this](const char* nombre) -> datos::TField& {
        return IBQryDatos.FieldByName(QLatin1String(nombre));
    };
    // The warning: 16 high when there is one, nothing otherwise.
    TBandaInforme& d = informe_.Detalle;
    // Runs before the child band has stored this row, so the saved date and number are still the
    // previous document's. It must set aviso_ before the value below reads it, and it sets the
    // height again on each row because the last row's height would otherwise remain.
    d.AntesDeImprimir = [this, campo](TBandaInforme& b) {
        aviso_.clear();
        if (hayAnterior_)
            aviso_ =
                AvisoConsecutivo(parametros_.validarFecha, parametros_.validarFactura, fechaAnterior_, numeroAnterior_,
                                 FechaAPeriodo(campo("FECHA").AsDate()), campo("NUMERO_FACTURA").AsString());
        b.Alto = aviso_.isEmpty() ? 0 : kRenglonInforme;
    };
    d.Valor(
        QRectF(0, 0, kAnchoInforme, kRenglonInforme), [this] { return aviso_; }, kIzquierdaInforme, true);
    // The document's values; it is the previous one of the next.
    TBandaInforme valores;
    valores.Alto = kRenglonInforme;
    // Saving here rather than in the detail band keeps a document from being compared with itself.
    valores.AntesDeImprimir = [this, campo](TBandaInforme&) {
        hayAnterior_ = true;
        fechaAnterior_ = FechaAPeriodo(campo("FECHA").AsDate());
        numeroAnterior_ = campo("NUMERO_FACTURA").AsString();
    };
    valores.Valor(
        kDocumento, [campo] { return campo("NUMERO_FACTURA").AsString(); }, kIzquierdaInforme);
    valores.Valor(
        kFecha, [campo] { return FechaACadena(campo("FECHA").AsDate()); }, kIzquierdaInforme);
    for (int i = 0; i < 5; ++i)
        valores.Valor(
            Monto(i), [campo, i] { return FormatFloat(kMascara, campo(kTotales[i]).AsCurrency().ADouble()); },
            kDerechaInforme);
    d.Hijas.push_back(std::move(valores));

    TBandaInforme& r = informe_.Resumen;
    r.Alto = kRenglonInforme + 6;
    // The rule covers only the amount columns, from 230 to the right edge; the texts are moved
    // down 4 to clear it.
    r.Linea(Monto(0).left(), 1, kAnchoInforme - Monto(0).left());
    r.Texto(kDocumento.translated(0, 4), QStringLiteral("TOTALES"), kIzquierdaInforme, true);
    for (int i = 0; i < 5; ++i)
        r.Valor(
            Monto(i).translated(0, 4), [this, i] { return FormatFloat(kMascara, totales_[i].ADouble()); },
            kDerechaInforme, true);

    TBandaInforme& p = informe_.PiePagina;
    p.Alto = kRenglonInforme + 4;
    // The clock is read when the footer is evaluated, not when the report is built.
    p.Valor(
        QRectF(0, 4, kAnchoInforme, kRenglonInforme),
        [this] { return LineaElaboracion(parametros_.elaboracion, plataforma::Ahora()); }, kIzquierdaInforme);
}
