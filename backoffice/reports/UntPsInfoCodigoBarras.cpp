/*
 * Turns the chosen articles into two banded reports: label rows with repeated barcodes, and framed
 * tickets in pairs. Both constructors filter the articles through Imprimibles, which also collects
 * the refusals that MensajeCodigosRechazados can word, then load a client dataset and lay the
 * detail band over it. The band keeps lambdas that read the dataset's current row when called.
 * They capture this, so the object must stay alive and in place until printing ends.
 */
#include "backoffice/reports/UntPsInfoCodigoBarras.h"

#include "common/Formatos.h"
#include "printing/CodigoBarras.h"

namespace {

using datos::ftCurrency;
using datos::ftString;
using impresion::kIzquierdaInforme;
using impresion::TBandaInforme;

// Shared by both reports. The label band adds 16 to it, and the ticket's text rows start at 74
// because its bars run from 8 to 68, so a taller value means moving those rows too.
constexpr double kAltoBarras = 60;

// The articles whose code their symbology takes; the others named in
// rechazados.
std::vector<TArticuloBarras> Imprimibles(const std::vector<TArticuloBarras>& articulos, QStringList& rechazados) {
    std::vector<TArticuloBarras> r;
    for (const TArticuloBarras& a : articulos) {
        QString error;
        // The type is resolved first because the check depends on it. Both constructors store the
        // same trimmed code and type, so the bars come from the values tested here.
        const int tipo = impresion::TipoBarras(a.tipo.trimmed());
        if (impresion::CodigoBarrasValido(a.codigoBarras.trimmed(), tipo, &error))
            r.push_back(a);
        else
            rechazados << QStringLiteral("%1 \"%2\" (%3): %4")
                              .arg(a.descripcion.trimmed(), a.codigoBarras.trimmed(), impresion::NombreSimbologia(tipo),
                                   error);
    }
    return r;
}

}  // namespace

QString MensajeCodigosRechazados(const QStringList& rechazados) {
    if (rechazados.isEmpty())
        return {};
    return QStringLiteral("Los siguientes códigos de barras no se pueden imprimir con su tipo y se omiten:\n") +
           rechazados.join(u'\n');
}

TFrmPsInfoCodigoBarras::TFrmPsInfoCodigoBarras(const std::vector<TArticuloBarras>& articulos, int copias,
                                               bool conTexto) {
    CdsArticulos.AddField(QStringLiteral("CodigoBarras"), ftString, 128);
    CdsArticulos.AddField(QStringLiteral("Tipo"), ftString, 30);
    CdsArticulos.CreateDataSet();
    for (const TArticuloBarras& a : Imprimibles(articulos, ArticulosRechazados))
        CdsArticulos.AppendRecord({a.codigoBarras.trimmed(), a.tipo.trimmed()});
    CdsArticulos.First();

    informe_.Titulo = QStringLiteral("Etiquetas de código de barras");
    informe_.Datos = &CdsArticulos;
    TBandaInforme& d = informe_.Detalle;
    d.Alto = kAltoBarras + 16;
    const auto codigo = [this] { return CdsArticulos.FieldByName(QStringLiteral("CodigoBarras")).AsString(); };
    const auto tipo = [this] {
        return impresion::TipoBarras(CdsArticulos.FieldByName(QStringLiteral("Tipo")).AsString());
    };
    // Barcode k of the row shows when k ≤ the copies; the first is 180 wide.
    double x = 0;
    // x grows by the width plus 12, so the copies start at 0, 192, 309, 426, 543 and 660, and the
    // sixth ends at 765. A count above 6 still prints six, and 0 leaves the rows without bars.
    for (int k = 1; k <= 6; ++k) {
        const double ancho = k == 1 ? 180 : 105;
        if (k <= copias)
            d.Barras(QRectF(x, 4, ancho, kAltoBarras), codigo, tipo, conTexto);
        x += ancho + 12;
    }
}

TFrmPsInfoTiquetesCodigoBarras::TFrmPsInfoTiquetesCodigoBarras(const std::vector<TArticuloBarras>& articulos,
                                                               int copias) {
    const QStringList campos{QStringLiteral("CODIGO_BARRAS"), QStringLiteral("TIPO_CODIGO_BARRAS"),
                             QStringLiteral("DESCRIPCION"),   QStringLiteral("REFERENCIA"),
                             QStringLiteral("TARIFA_IVA"),    QStringLiteral("PRECIO_UNITARIO")};
    // Matched by position with campos: four text lengths, then 0 for the two currency fields. The
    // plain names are added first, then the six with "_2".
    const int tamanos[] = {128, 22, 80, 40, 0, 0};
    for (const QString& sufijo : {QString(), QStringLiteral("_2")})
        for (int i = 0; i < 6; ++i)
            CdsTiquetes.AddField(campos[i] + sufijo, i < 4 ? ftString : ftCurrency, tamanos[i]);
    CdsTiquetes.CreateDataSet();
    for (const TArticuloBarras& a : Imprimibles(articulos, ArticulosRechazados)) {
        // The values follow the order of campos, so lado + lado fills the left ticket's fields and
        // then the right one's.
        const QVariantList lado{a.codigoBarras.trimmed(), a.tipo.trimmed(),       a.descripcion.trimmed(),
                                a.referencia.trimmed(),   a.tarifaIva.AVariant(), a.precioUnitario.AVariant()};
        // A row holds two tickets and the division drops the remainder: 6 copies give 3 rows, 5
        // give 2, and 1 gives none.
        for (int fila = 0; fila < copias / 2; ++fila)
            CdsTiquetes.AppendRecord(lado + lado);
    }
    CdsTiquetes.First();

    informe_.Titulo = QStringLiteral("Tiquetes de productos con código de barras");
    informe_.Datos = &CdsTiquetes;
    TBandaInforme& d = informe_.Detalle;
    d.Alto = 150;
    for (const QString& sufijo : {QString(), QStringLiteral("_2")}) {
        const double x = sufijo.isEmpty() ? 0 : 360;
        // Holds the suffix by value, and the lambdas below copy campo in turn, because they
        // outlive this loop's variables.
        const auto campo = [this, sufijo](const QString& nombre) -> datos::TField& {
            return CdsTiquetes.FieldByName(nombre + sufijo);
        };
        // The frame.
        d.Recuadro(QRectF(x, 2, 340, 142));
        d.Barras(
            QRectF(x + 10, 8, 200, kAltoBarras), [campo] { return campo(QStringLiteral("CODIGO_BARRAS")).AsString(); },
            [campo] { return impresion::TipoBarras(campo(QStringLiteral("TIPO_CODIGO_BARRAS")).AsString()); }, true);
        const QStringList rotulos{QStringLiteral("NOMBRE"), QStringLiteral("REFERENCIA"), QStringLiteral("TARIFA IVA"),
                                  QStringLiteral("PRECIO UNIT.")};
        for (int i = 0; i < 4; ++i) {
            const double y = 74 + i * 17;
            d.Texto(QRectF(x + 10, y, 85, 16), rotulos[i], kIzquierdaInforme, true);
            d.Valor(
                QRectF(x + 100, y, 235, 16),
                [campo, i] {
                    // i is also the index in rotulos, so labels and cases must change together.
                    switch (i) {
                    case 0: return campo(QStringLiteral("DESCRIPCION")).AsString();
                    case 1: return campo(QStringLiteral("REFERENCIA")).AsString();
                    case 2: return FormatFloat(QStringLiteral("0"), campo(QStringLiteral("TARIFA_IVA")).AsFloat());
                    default:
                        return FormatFloat(QStringLiteral("###,###.00"),
                                           campo(QStringLiteral("PRECIO_UNITARIO")).AsFloat());
                    }
                },
                kIzquierdaInforme);
        }
    }
}
