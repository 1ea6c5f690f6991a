/*
 * Prints the daily sales voucher of a store for one day or a range of days, till by till. The
 * constructor settles the period, Leer fills the datasets and Construir ties them to bands, with
 * ClnPantallas as the master set: each of its rows prints a heading, the concepts with their
 * totals, three summary blocks and, on request, the till's documents. The hook of the detail band
 * filters the other sets to the current till, so it has to run before the sub-details. Two marks,
 * set and cleared by the list headers and footers, tell the page header which list is being
 * continued.
 */
#include "backoffice/reports/UntPsInfoFiscalDeVentas.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/reports/LanzadorReportes.h"
#include "common/Formatos.h"
#include "platform/LecturaTransaccion.h"

namespace {

using datos::ftCurrency;
using datos::ftInteger;
using datos::ftString;
using impresion::kAnchoInforme;
using impresion::kDerechaInforme;
using impresion::kIzquierdaInforme;
using impresion::kRenglonInforme;
using impresion::TBandaInforme;
using informefiscal::Suma;

// The period's documents, with their customer when it is one of ours.
const QString kDocumentos = QStringLiteral(
    "SELECT M.CAJA, M.NUMERO_FACTURA, C.NOMBRES, C.APELLIDOS, COALESCE(M.TOTAL_BRUTO, 0) BRUTO, "
    "COALESCE(M.TOTAL_DESCUENTO, 0) + COALESCE(M.DTO_TOTAL, 0) + COALESCE(M.DTO_TOTAL_ADICIONAL, 0) DESCUENTO, "
    "COALESCE(M.TOTAL_IVA, 0) IVA, COALESCE(M.TOTAL_CONSUMO, 0) CONSUMO, COALESCE(M.TOTAL_RETEICA, 0) + "
    "COALESCE(M.TOTAL_RETEIVA, 0) + COALESCE(M.TOTAL_RETEFUENTE, 0) RETENCIONES "
    "FROM MOVIMIENTOM M LEFT JOIN CLIENTE C ON (C.IDENTIFICACION = M.CLIENTE) "
    "WHERE M.ALMACEN = :ALMACEN AND M.FECHA >= :DESDE AND M.FECHA < :HASTA "
    "ORDER BY M.CAJA, M.HORA, M.NUMERO_FACTURA");

// Page layout, 1/96 inch, on the printable width of a letter or A4 page.
constexpr double kAltoTitulosLista = 18;

// The concepts list: the concept, then seven amounts.
constexpr double kAnchoConcepto = 160;
// The seven amounts share equally what the concept column leaves of the width.
constexpr double kAnchoMontoConcepto = (kAnchoInforme - kAnchoConcepto) / 7;
// Field names of ClnConceptos, in printing order. Entry i goes under title i + 1 of the next
// array, as title 0 belongs to the concept: "Bruto", entry 3, prints under "Vr. TOTAL". Change
// both arrays together.
const char* const kColumnasConceptos[] = {"Exento", "Excluido", "Gravado", "Bruto", "Descuento", "Iva", "Consumo"};
// Holds an accented letter, so these titles are read with fromUtf8; fromLatin1 would garble it.
const char* const kTitulosConceptos[] = {"CLASIFICACIÓN / SERVICIOS",
                                         "Vr. EXENTO",
                                         "Vr. EXCLUIDO",
                                         "VR.GRAVADO",
                                         "Vr. TOTAL",
                                         "DESCUENTO",
                                         "Vr. IVA",
                                         "Vr.CONSUMO"};
// Column 0 is the concept, 1 to 7 the amounts. Each rectangle is 4 narrower than its slot, which
// keeps neighbouring figures apart. The y offset lets a footer place the same columns below its
// rule.
QRectF ColumnaConcepto(int i, double y = 0) {
    return i == 0 ? QRectF(0, y, kAnchoConcepto - 4, kRenglonInforme)
                  : QRectF(kAnchoConcepto + (i - 1) * kAnchoMontoConcepto, y, kAnchoMontoConcepto - 4, kRenglonInforme);
}

// The documents list: number, four amounts, the customer.
constexpr double kAnchoNumero = 120;
constexpr double kAnchoMontoDocumento = 90;
// These names both declare the currency fields of ClnDocumentos and pick the printed columns.
// Their order must follow the titles from the second one on.
const char* const kColumnasDocumentos[] = {"Bruto", "Descuento", "Iva", "Neto"};
const char* const kTitulosDocumentos[] = {"NUMERO FACTURA", "Vr. TOTAL", "DESCUENTO", "VR. IVA", "Vr. NETO"};
// Column 0 spans 0 to 116 and the amounts start at 120, 210, 300 and 390, each 86 wide. Any higher
// index gives the customer's column, from 120 + 360 + 8 = 488 to the right edge; it has no title,
// so the title loops stop at 5.
QRectF ColumnaDocumento(int i, double y = 0) {
    if (i == 0)
        return QRectF(0, y, kAnchoNumero - 4, kRenglonInforme);
    if (i <= 4)
        return QRectF(kAnchoNumero + (i - 1) * kAnchoMontoDocumento, y, kAnchoMontoDocumento - 4, kRenglonInforme);
    const double x = kAnchoNumero + 4 * kAnchoMontoDocumento + 8;
    return QRectF(x, y, kAnchoInforme - x, kRenglonInforme);
}

// A rate as a plain number ("19", "5.5").
QString TarifaSimple(Moneda tarifa) { return FloatToStr(tarifa.ADouble()); }

}  // namespace

// Only ClnDocumentos is given its fields here. The bands keep pointers to this object's datasets
// and lambdas that hold this, so it must not move while the report is in use.
TFrmPsInfoFiscalDeVentas::TFrmPsInfoFiscalDeVentas(fb::Database& tienda, fb::Transaction& tr,
                                                   const TParametrosInformeFiscal& parametros)
    : db_(tienda),
      tr_(tr),
      parametros_(parametros) {
    // The till is never printed from this set; it is the key by which the detail band filters the
    // documents.
    ClnDocumentos.AddField(QStringLiteral("Caja"), ftInteger);
    ClnDocumentos.AddField(QStringLiteral("Numero_factura"), ftString, 40);
    ClnDocumentos.AddField(QStringLiteral("Nombres"), ftString, 30);
    ClnDocumentos.AddField(QStringLiteral("Apellidos"), ftString, 30);
    for (const char* campo : kColumnasDocumentos)
        ClnDocumentos.AddField(QString::fromLatin1(campo), ftCurrency);
    ClnDocumentos.CreateDataSet();
    // Option 353 covers a single day, so whatever last day came in is overridden. This has to
    // happen before Leer, which takes both the period and the document range from these fields.
    if (parametros_.opcion == 353)
        parametros_.ultima = parametros_.primera;
    // Construir copies the names that Leer sets into the title, so the order of these two calls
    // matters.
    Leer();
    Construir();
}

// Hands this object to LeerConjuntos for the summary figures, then reads the store's heading and,
// if wanted, the single documents.
void TFrmPsInfoFiscalDeVentas::Leer() {
    informefiscal::TOpcionesLectura opciones;
    opciones.extremos = informefiscal::ExtremosDocumentos::PorHora;
    opciones.tarifas = informefiscal::FuenteTarifas::LineasFactura;
    opciones.resumenTienda = parametros_.resumenFinal;
    const informefiscal::TPeriodo periodo{parametros_.almacen, parametros_.primera, parametros_.ultima};
    informefiscal::LeerConjuntos(db_, tr_, periodo, opciones, *this);

    const fb::LecturaEnTransaccion lectura(tr_);
    {
        fb::Query q(
            db_, tr_,
            QStringLiteral("SELECT DESCRIPCION, IDENTIFICACION, VERIFICACION FROM ALMACEN WHERE CODIGO = :COD"));
        q.ParamByName(QStringLiteral("COD")).SetInteger(parametros_.almacen);
        q.ExecQuery();
        // Without a row for the store, Empresa and Nit stay empty and the report is still built.
        if (!q.Eof()) {
            Empresa = q.FieldByName(QStringLiteral("DESCRIPCION")).AsString().trimmed();
            Nit = QStringLiteral("Nit: ") + NitCompleto(q.FieldByName(QStringLiteral("IDENTIFICACION")).AsString(),
                                                        q.FieldByName(QStringLiteral("VERIFICACION")).AsString());
        }
    }
    const QString formato = QStringLiteral("dd-mmm-yyyy");
    // Only option 354 names both ends of the period; the others name the first day alone.
    NombreInforme = parametros_.opcion == 354 ? QStringLiteral("Comprobante de Informe Diario entre fechas ") +
                                                    FormatDateTime(formato, parametros_.primera) +
                                                    QStringLiteral(" y ") + FormatDateTime(formato, parametros_.ultima)
                                              : QStringLiteral("Comprobante de Informe Diario del dia ") +
                                                    FormatDateTime(formato, parametros_.primera);
    // LeerDocumentos opens no reading of its own: it must be called while lectura is in scope.
    // When skipped, ClnDocumentos stays empty but keeps its fields, so the bands tied to it still
    // work.
    if (parametros_.detalleFacturas)
        LeerDocumentos();
}

// Copies the period's documents of all the store's tills in one query; the split by till is left
// to the filter at printing time.
void TFrmPsInfoFiscalDeVentas::LeerDocumentos() {
    fb::Query q(db_, tr_, kDocumentos);
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(parametros_.almacen);
    q.ParamByName(QStringLiteral("DESDE")).SetDateTime(QDateTime(parametros_.primera, QTime(0, 0)));
    // Midnight after the last day, compared with "<", so that day counts in full: a period from 1
    // to 31 March runs up to, but not including, 1 April at 0:00.
    q.ParamByName(QStringLiteral("HASTA")).SetDateTime(QDateTime(parametros_.ultima.addDays(1), QTime(0, 0)));
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        ClnDocumentos.Append();
        ClnDocumentos.FieldByName(QStringLiteral("Caja"))
            .SetAsInteger(q.FieldByName(QStringLiteral("CAJA")).AsInteger());
        ClnDocumentos.FieldByName(QStringLiteral("Numero_factura"))
            .SetAsString(q.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
        ClnDocumentos.FieldByName(QStringLiteral("Nombres"))
            .SetAsString(q.FieldByName(QStringLiteral("NOMBRES")).AsString());
        ClnDocumentos.FieldByName(QStringLiteral("Apellidos"))
            .SetAsString(q.FieldByName(QStringLiteral("APELLIDOS")).AsString());
        const Moneda bruto = q.FieldByName(QStringLiteral("BRUTO")).AsMoneda();
        const Moneda descuento = q.FieldByName(QStringLiteral("DESCUENTO")).AsMoneda();
        const Moneda iva = q.FieldByName(QStringLiteral("IVA")).AsMoneda();
        ClnDocumentos.FieldByName(QStringLiteral("Bruto")).SetAsCurrency(bruto);
        ClnDocumentos.FieldByName(QStringLiteral("Descuento")).SetAsCurrency(descuento);
        ClnDocumentos.FieldByName(QStringLiteral("Iva")).SetAsCurrency(iva);
        // Neto is computed here because consumption tax and withholdings have no column of their
        // own. Gross 1000, discount 100, IVA 171, consumption 0 and withholdings 25 give 1046,
        // while the printed columns alone would suggest 1071.
        ClnDocumentos.FieldByName(QStringLiteral("Neto"))
            .SetAsCurrency(bruto - descuento + iva + q.FieldByName(QStringLiteral("CONSUMO")).AsMoneda() -
                           q.FieldByName(QStringLiteral("RETENCIONES")).AsMoneda());
        ClnDocumentos.Post();
    }
}

// Runs once, before any printing; whatever depends on the current till is therefore left to hooks
// and value lambdas, which run as the bands print.
void TFrmPsInfoFiscalDeVentas::Construir() {
    // Makes the function that prints one amount of the current row. It keeps a reference to the
    // set and the bare pointer to the name, so pass only member datasets and string literals.
    auto campo = [](datos::TClientDataSet& ds, const char* nombre) {
        return [&ds, nombre] { return FormatearImporte(ds.FieldByName(QString::fromLatin1(nombre)).AsCurrency()); };
    };
    informe_.Titulo = NombreInforme;
    // One detail band per row of ClnPantallas; both sub-details repeat under each.
    informe_.Datos = &ClnPantallas;
    // Title: store, Nit, the report's name, the page label; the page header
    // of the other pages has below it the column titles of a list that runs
    // across the page break. Each pass over the report starts with the
    // lists' marks cleared.
    reportes::PonerMarcoInforme(informe_, Empresa, Nit, NombreInforme, Empresa, kAnchoInforme);
    informe_.BandaTitulo.AntesDeImprimir = [this](TBandaInforme&) {
        corriendoConceptos_ = corriendoDocumentos_ = false;
    };
    TBandaInforme& e = informe_.EncabezadoPagina;
    e.Habilitada = parametros_.imprimirTitulos;
    {
        // The continuation titles are child bands of the page header, one per list, since the two
        // lists have different columns.
        TBandaInforme conceptos;
        for (int i = 0; i < 8; ++i)
            conceptos.Texto(ColumnaConcepto(i), QString::fromUtf8(kTitulosConceptos[i]),
                            i == 0 ? kIzquierdaInforme : kDerechaInforme, true);
        // The header cannot know in advance where a page will break, so it asks the mark each time
        // it prints. Outside the list, the height of 0 keeps the band from taking up room.
        conceptos.AntesDeImprimir = [this](TBandaInforme& b) {
            b.Alto = corriendoConceptos_ ? kAltoTitulosLista : 0;
            b.Habilitada = corriendoConceptos_;
        };
        e.Hijas.push_back(std::move(conceptos));
        TBandaInforme documentos;
        for (int i = 0; i < 5; ++i)
            documentos.Texto(ColumnaDocumento(i), QString::fromLatin1(kTitulosDocumentos[i]),
                             i == 0 ? kIzquierdaInforme : kDerechaInforme, true);
        documentos.AntesDeImprimir = [this](TBandaInforme& b) {
            b.Alto = corriendoDocumentos_ ? kAltoTitulosLista : 0;
            b.Habilitada = corriendoDocumentos_;
        };
        e.Hijas.push_back(std::move(documentos));
    }
    informe_.EncabezadoColumnas.Alto = 5;

    // Detail: one per till row, then the store's summary.
    TBandaInforme& d = informe_.Detalle;
    d.Alto = 4 * kRenglonInforme + 8;
    // Prepares everything the rest of the section relies on: the kind of row, its name and the
    // filters. Documents are filtered by the till alone, so this must run again for each row or
    // the previous till's documents would print.
    d.AntesDeImprimir = [this](TBandaInforme&) {
        const qint32 caja = ClnPantallas.FieldByName(QStringLiteral("CAJA")).AsInteger();
        filaDeCaja_ = ClnPantallas.FieldByName(QStringLiteral("Indicativo")).AsInteger() == 1;
        // NombreCaja is called with the database and the transaction during the pass, so both must
        // still exist when the report prints, not just while it is built.
        nombreCaja_ = filaDeCaja_ ? informefiscal::NombreCaja(db_, tr_, caja) : QStringLiteral("Resumen Final");
        Filtrar(caja);
        ClnDocumentos.SetFiltered(false);
        ClnDocumentos.SetFilter(QStringLiteral("Caja = %1").arg(caja));
        ClnDocumentos.SetFiltered(true);
    };
    const char* etiquetas[] = {"Usuario (Pantalla)", "Primera factura", "Ultima factura", "Operaciones realizadas"};
    // Label i sits at 4 + i lines, and the four values below use the same offsets; with the band's
    // height of four lines plus 8, this leaves 4 free above and below.
    for (int i = 0; i < 4; ++i)
        d.Texto(QRectF(0, 4 + i * kRenglonInforme, 170, kRenglonInforme), QString::fromLatin1(etiquetas[i]),
                kIzquierdaInforme, true);
    d.Valor(
        QRectF(180, 4, 400, kRenglonInforme), [this] { return nombreCaja_; }, kIzquierdaInforme);
    d.Valor(
        QRectF(180, 4 + kRenglonInforme, 400, kRenglonInforme),
        [this] { return ClnPantallas.FieldByName(QStringLiteral("Primer_Documento")).AsString(); }, kIzquierdaInforme);
    d.Valor(
        QRectF(180, 4 + 2 * kRenglonInforme, 400, kRenglonInforme),
        [this] { return ClnPantallas.FieldByName(QStringLiteral("Ultimo_Documento")).AsString(); }, kIzquierdaInforme);
    d.Valor(
        QRectF(180, 4 + 3 * kRenglonInforme, 400, kRenglonInforme),
        [this] { return QString::number(ClnPantallas.FieldByName(QStringLiteral("OPERACIONES")).AsInteger()); },
        kIzquierdaInforme);

    // The concepts: titles, one line per concept, the totals.
    impresion::TSubDetalle conceptos;
    // Filtered by the detail band before this sub-detail starts, so it lists the concepts of the
    // current row only.
    conceptos.Datos = &ClnConceptos;
    conceptos.Encabezado.Alto = kRenglonInforme + 4;
    for (int i = 0; i < 8; ++i)
        conceptos.Encabezado.Texto(ColumnaConcepto(i), QString::fromUtf8(kTitulosConceptos[i]),
                                   i == 0 ? kIzquierdaInforme : kDerechaInforme, true);
    conceptos.Encabezado.Linea(0, kRenglonInforme + 2, kAnchoInforme);
    // From here until the footer prints, a page break falls inside the list and the new page
    // repeats its titles.
    conceptos.Encabezado.AntesDeImprimir = [this](TBandaInforme&) { corriendoConceptos_ = true; };
    conceptos.Detalle.Alto = kRenglonInforme;
    conceptos.Detalle.Valor(
        ColumnaConcepto(0), [this] { return ClnConceptos.FieldByName(QStringLiteral("Concepto")).AsString(); },
        kIzquierdaInforme);
    for (int i = 0; i < 7; ++i)
        conceptos.Detalle.Valor(ColumnaConcepto(i + 1), campo(ClnConceptos, kColumnasConceptos[i]), kDerechaInforme);
    conceptos.Pie.Alto = kRenglonInforme + 6;
    // Cleared as the totals print, so that a break after them, for instance among the documents,
    // does not bring back the concept titles.
    conceptos.Pie.AntesDeImprimir = [this](TBandaInforme&) { corriendoConceptos_ = false; };
    conceptos.Pie.Linea(kAnchoConcepto, 2, kAnchoInforme - kAnchoConcepto);
    conceptos.Pie.Texto(ColumnaConcepto(0, 4), QStringLiteral("TOTAL"), kIzquierdaInforme, true);
    // The sums are taken when the footer prints, with the section's filter still on, so they
    // belong to this till and not to the whole period.
    for (int i = 0; i < 7; ++i)
        conceptos.Pie.Valor(
            ColumnaConcepto(i + 1, 4),
            [this, c = kColumnasConceptos[i]] { return FormatearImporte(Suma(ClnConceptos, QString::fromLatin1(c))); },
            kDerechaInforme, true);
    // The three blocks side by side, as many lines as the section has.
    {
        TBandaInforme bloques;
        // Built in the hook and not once in Construir, because the number of payment methods and
        // rates varies from one section to the next.
        bloques.AntesDeImprimir = [this](TBandaInforme& b) {
            // The same band object serves all sections; without clearing it, each till would print
            // over the lines of the ones before.
            b.Elementos.clear();
            // Reads from the current row of ClnPantallas, which holds the section's sums already
            // worked out.
            auto v = [this](const char* c) { return ClnPantallas.FieldByName(QString::fromLatin1(c)).AsCurrency(); };
            std::vector<informefiscal::TLineaBloque> valores;
            const std::pair<const char*, const char*> lineas[] = {
                {"Valor bruto", "BRUTO"},       {"Descuento", "DESCUENTO"},
                {"Total IVA", "IVA"},           {"Impoconsumo", "CONSUMO"},
                {"Valor neto", "NETO"},         {"Retención ICA", "RETEICA"},
                {"Retención IVA", "RETEIVA"},   {"Retención Fuente", "RETEFUENTE"},
                {"Abonos a credito", "ABONOS"},
            };
            for (const auto& [etiqueta, c] : lineas)
                valores.push_back({{QString::fromUtf8(etiqueta), FormatearImporte(v(c))}});
            // Example: a net value of 900 and credit payments of 100 print as 1000.
            valores.push_back(
                {{QStringLiteral("Neto+Abonos."), FormatearImporte(v("ABONOS") + v("NETO"))}, true, true});
            const double y = 8;
            // The blocks start at 0, 235 and 500, and their column widths add up to 220, 255 and
            // 220, so they end at 220, 490 and 720 without touching. Widening a column means
            // moving the blocks to its right.
            const double fin = std::max(
                {informefiscal::PonerBloque(b, 0, y, {QStringLiteral("Resumen de valores"), {}, {120, 100}}, valores),
                 informefiscal::PonerBloque(
                     b, 235, y,
                     {QStringLiteral("Medios de pago"), {QString(), QString(), QStringLiteral("%")}, {115, 85, 55}},
                     informefiscal::LineasMediosPago(ClnMediosPago, QStringLiteral("Total recibido"), true)),
                 informefiscal::PonerBloque(
                     b, 500, y,
                     {QStringLiteral("Resumen de IVA por tarifas"),
                      {QStringLiteral("Tarifa"), QStringLiteral("Valor base"), QStringLiteral("Vr. IVA")},
                      {45, 95, 80}},
                     informefiscal::LineasTarifas(ClnTarifas, QStringLiteral("TOTAL"), TarifaSimple))});
            // The tallest block sets the height; a fixed one would cut a long list of payment
            // methods or leave a gap under a short one.
            b.Alto = fin + 8;
        };
        // As a child of the concepts' footer, the blocks print after the totals of each section,
        // the final summary included.
        conceptos.Pie.Hijas.push_back(std::move(bloques));
    }
    informe_.SubDetalles.push_back(std::move(conceptos));

    // The documents of a till, with "Detalle de facturas" only.
    impresion::TSubDetalle documentos;
    // The filter by Caja set in the detail band decides which documents appear here.
    documentos.Datos = &ClnDocumentos;
    documentos.Encabezado.Alto = 2 * kRenglonInforme + 6;
    documentos.Encabezado.Texto(QRectF(0, 2, kAnchoInforme, kRenglonInforme),
                                QStringLiteral("Detalle de los documentos del día"), kIzquierdaInforme, true, 9);
    for (int i = 0; i < 5; ++i)
        documentos.Encabezado.Texto(ColumnaDocumento(i, kRenglonInforme + 2),
                                    QString::fromLatin1(kTitulosDocumentos[i]),
                                    i == 0 ? kIzquierdaInforme : kDerechaInforme, true);
    documentos.Encabezado.Linea(0, 2 * kRenglonInforme + 4, kAnchoInforme);
    // The final summary stands for no single till, so it gets no document list. The mark copies
    // the band's state: a hidden header must not make later pages show the document titles.
    documentos.Encabezado.AntesDeImprimir = [this](TBandaInforme& b) {
        b.Habilitada = parametros_.detalleFacturas && filaDeCaja_;
        corriendoDocumentos_ = b.Habilitada;
    };
    documentos.Detalle.Alto = kRenglonInforme;
    // No test of detalleFacturas is needed here, since without it ClnDocumentos was never filled
    // and there are no rows to print.
    documentos.Detalle.AntesDeImprimir = [this](TBandaInforme& b) { b.Habilitada = filaDeCaja_; };
    documentos.Detalle.Valor(
        ColumnaDocumento(0), [this] { return ClnDocumentos.FieldByName(QStringLiteral("Numero_factura")).AsString(); },
        kIzquierdaInforme);
    for (int i = 0; i < 4; ++i)
        documentos.Detalle.Valor(ColumnaDocumento(i + 1), campo(ClnDocumentos, kColumnasDocumentos[i]),
                                 kDerechaInforme);
    // The outer trim removes the joining blank when either part is empty, and a document without a
    // matching customer prints an empty column.
    documentos.Detalle.Valor(
        ColumnaDocumento(5),
        [this] {
            return (ClnDocumentos.FieldByName(QStringLiteral("Nombres")).AsString().trimmed() + u' ' +
                    ClnDocumentos.FieldByName(QStringLiteral("Apellidos")).AsString().trimmed())
                .trimmed();
        },
        kIzquierdaInforme);
    documentos.Pie.Alto = kRenglonInforme + 8;
    // The mark is cleared whether or not the footer shows, so it cannot reach the next till's
    // section.
    documentos.Pie.AntesDeImprimir = [this](TBandaInforme& b) {
        b.Habilitada = parametros_.detalleFacturas && filaDeCaja_;
        corriendoDocumentos_ = false;
    };
    // The rule starts at 120 and is 360 long, covering the four amounts but neither the number nor
    // the customer.
    documentos.Pie.Linea(kAnchoNumero, 2, 4 * kAnchoMontoDocumento);
    documentos.Pie.Texto(ColumnaDocumento(0, 4), QStringLiteral("TOTAL"), kIzquierdaInforme, true);
    // As with the concepts, the sums are taken under the current filter and cover one till's
    // documents.
    for (int i = 0; i < 4; ++i)
        documentos.Pie.Valor(
            ColumnaDocumento(i + 1, 4),
            [this, c = kColumnasDocumentos[i]] {
                return FormatearImporte(Suma(ClnDocumentos, QString::fromLatin1(c)));
            },
            kDerechaInforme, true);
    // Sub-details print in the order they are added, so the documents come after the concepts and
    // the blocks.
    informe_.SubDetalles.push_back(std::move(documentos));
}
