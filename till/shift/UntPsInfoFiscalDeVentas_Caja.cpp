#include "till/shift/UntPsInfoFiscalDeVentas_Caja.h"

#include "common/Formatos.h"
#include "printing/Impresora.h"
#include "till/core/UntPsEstDMPrincipal.h"

#include <QScopeGuard>

#include <array>
#include <memory>

namespace {

using datos::ftCurrency;
using datos::ftInteger;
using datos::ftString;

// Dates are bound as [DESDE, HASTA): the day from its first moment to the
// next day's, whether the column holds a time or not.
const QString kPantallas = QStringLiteral(
    "SELECT M.CAJA, COUNT(*) OPERACIONES, MIN(M.NUMERO_FACTURA) PRIMER_DOCUMENTO, MAX(M.NUMERO_FACTURA) "
    "ULTIMO_DOCUMENTO, COALESCE(SUM(M.TOTAL_BRUTO), 0) BRUTO, COALESCE(SUM(M.TOTAL_DESCUENTO), 0) + "
    "COALESCE(SUM(M.DTO_TOTAL), 0) + COALESCE(SUM(M.DTO_TOTAL_ADICIONAL), 0) DESCUENTO, COALESCE(SUM(M.TOTAL_IVA), "
    "0) IVA, COALESCE(SUM(M.TOTAL_CONSUMO), 0) CONSUMO, COALESCE(SUM(M.TOTAL_RETEICA), 0) RETEICA, "
    "COALESCE(SUM(M.TOTAL_RETEIVA), 0) RETEIVA, COALESCE(SUM(M.TOTAL_RETEFUENTE), 0) RETEFUENTE, "
    "COALESCE(SUM(M.TOTAL_DONACION), 0) DONACION "
    "FROM MOVIMIENTOM M INNER JOIN CAJA C ON (C.CODIGO = M.CAJA) "
    "WHERE M.CAJA = :CAJA AND M.FECHA >= :DESDE AND M.FECHA < :HASTA "
    "GROUP BY M.CAJA");
// Notebook payments of the till (not the payments made inside a sale).
const QString kAbonosCuaderno = QStringLiteral(
    "SELECT MP.DESCRIPCION, COALESCE(SUM(P.VALOR), 0) VALOR "
    "FROM CUADERNO_CLIENTES C INNER JOIN MOVIMIENTO_MODPAGOS P ON (P.ALMACEN = C.ALMACEN AND P.NUMERO_FACTURA = "
    "C.DOCUMENTO) LEFT JOIN MODALIDAD_PAGO MP ON (MP.CODIGO = P.MODALIDAD_PAGO) "
    "WHERE C.CAJA = :CAJA AND C.FECHA_MOVIMIENTO >= :DESDE AND C.FECHA_MOVIMIENTO < :HASTA AND C.DEBITO = 0 "
    "AND C.CONCEPTO NOT LIKE 'Abono en factura de venta%' "
    "GROUP BY MP.DESCRIPCION");
const QString kAbonosCartera = QStringLiteral(
    "SELECT CP.CAP_CAJA CAJA, VALOR(SUM(CP.CAP_VR_PAGADO_CUOTA)) PAGADO FROM CARTERAP CP "
    "WHERE CP.CAP_CAJA=:CAJA AND (CP.CAP_FECHA >= :DESDE AND CP.CAP_FECHA < :HASTA) AND (CP.CAP_NUMERO_RECIBO NOT "
    "STARTING 'DEV') GROUP BY CP.CAP_CAJA");
const QString kMediosPago = QStringLiteral(
    "SELECT M.CAJA, D.MODALIDAD_PAGO CODIGO, MP.DESCRIPCION MODALIDAD_PAGO, COALESCE(SUM(D.VALOR), 0) TOTAL "
    "FROM MOVIMIENTOM M INNER JOIN MOVIMIENTO_MODPAGOS D ON (D.ALMACEN = M.ALMACEN AND D.NUMERO_FACTURA = "
    "M.NUMERO_FACTURA AND D.TIPO_FACTURA = M.TIPO_FACTURA) INNER JOIN MODALIDAD_PAGO MP ON (MP.CODIGO = "
    "D.MODALIDAD_PAGO) WHERE M.CAJA = :CAJA AND M.FECHA >= :DESDE AND M.FECHA < :HASTA "
    "GROUP BY M.CAJA, D.MODALIDAD_PAGO, MP.DESCRIPCION");
const QString kCarteraPorMedio = QStringLiteral(
    "SELECT  SUM(D.VALOR) VALOR FROM MOVIMIENTO_MODPAGOS D WHERE D.NUMERO_FACTURA IN (SELECT "
    "DISTINCT(C.CAP_NUMERO_RECIBO) FROM CARTERAP C WHERE C.CAP_CAJA = :CAJA AND C.CAP_FECHA >= :DESDE AND "
    "C.CAP_FECHA < :HASTA AND C.CAP_TURNO = D.AUTORIZADOPOR AND C.CAP_NUMERO_RECIBO NOT STARTING 'DEV')"
    "      AND (D.TIPO_FACTURA = 0)  AND (D.MODALIDAD_PAGO = :CODIGO)");
const QString kTarifas = QStringLiteral(
    "SELECT M.CAJA, B.TARIFA, COALESCE(SUM(B.BASE), 0) BASE, COALESCE(SUM(B.VALOR), 0) VALOR "
    "FROM MOVIMIENTOM M INNER JOIN MOVIMIENTO_BASES B ON (B.ALMACEN = M.ALMACEN AND B.NUMERO_FACTURA = "
    "M.NUMERO_FACTURA) WHERE M.CAJA = :CAJA AND M.FECHA >= :DESDE AND M.FECHA < :HASTA "
    "GROUP BY M.CAJA, B.TARIFA");
const QString kConceptos = QStringLiteral(
    "Select i.caja,i.concepto, i.exento,i.gravado,i.bruto,i.descuento,i.iva,i.consumo from "
    "informe_fiscal(:almacen,:fechaInicial,:fechafinal,1) i where i.caja = :caja");

// The fixed names of payment means 1 to 5 for the receivables payments.
const std::array<QString, 5> kMediosCartera = {QStringLiteral("Efectivo"), QStringLiteral("Tarjeta Débito"),
                                               QStringLiteral("Tarjeta Crédito"), QStringLiteral("Cheque"),
                                               QStringLiteral("Bonos")};

// Page layout, 1/96 inch; a letter page's printable width is about 740.
constexpr double kAncho = 720;
constexpr double kRenglon = 16;

}  // namespace

QString TFrmPsInfoFiscalDeVentas_Caja::Monto(Moneda valor) {
    return FormatFloat(QStringLiteral("0,.00"), valor.ADouble());
}

TFrmPsInfoFiscalDeVentas_Caja::TFrmPsInfoFiscalDeVentas_Caja(fb::Database& tienda, fb::Transaction& tr, qint32 almacen,
                                                             qint32 caja, const QDate& dia)
    : db_(tienda),
      tr_(tr),
      almacen_(almacen),
      caja_(caja),
      dia_(dia) {
    ClnPantallas.AddField(QStringLiteral("Indicativo"), ftInteger);
    ClnPantallas.AddField(QStringLiteral("CAJA"), ftInteger);
    ClnPantallas.AddField(QStringLiteral("Primer_Documento"), ftString, 40);
    ClnPantallas.AddField(QStringLiteral("Ultimo_Documento"), ftString, 40);
    ClnPantallas.AddField(QStringLiteral("OPERACIONES"), ftInteger);
    for (const char* campo :
         {"BRUTO", "DESCUENTO", "IVA", "CONSUMO", "RETEICA", "RETEIVA", "RETEFUENTE", "NETO", "ABONOS", "DONACION"})
        ClnPantallas.AddField(QString::fromLatin1(campo), ftCurrency);
    ClnPantallas.SetIndexFieldNames(QStringLiteral("Indicativo;CAJA"));
    ClnConceptos.AddField(QStringLiteral("Caja"), ftInteger);
    ClnConceptos.AddField(QStringLiteral("Concepto"), ftString, 80);
    for (const char* campo : {"Exento", "Gravado", "Bruto", "Descuento", "Iva", "Consumo"})
        ClnConceptos.AddField(QString::fromLatin1(campo), ftCurrency);
    ClnConceptos.SetIndexFieldNames(QStringLiteral("Concepto"));
    ClnMediosPago.AddField(QStringLiteral("CAJA"), ftInteger);
    ClnMediosPago.AddField(QStringLiteral("MODALIDAD_PAGO"), ftString, 40);
    ClnMediosPago.AddField(QStringLiteral("TOTAL"), ftCurrency);
    ClnMediosPago.SetIndexFieldNames(QStringLiteral("MODALIDAD_PAGO"));
    ClnTarifas.AddField(QStringLiteral("CAJA"), ftInteger);
    ClnTarifas.AddField(QStringLiteral("TARIFA"), ftCurrency);
    ClnTarifas.AddField(QStringLiteral("BASE"), ftCurrency);
    ClnTarifas.AddField(QStringLiteral("VALOR"), ftCurrency);
    ClnTarifas.SetIndexFieldNames(QStringLiteral("TARIFA"));
    for (datos::TClientDataSet* ds : {&ClnPantallas, &ClnConceptos, &ClnMediosPago, &ClnTarifas})
        ds->CreateDataSet();
    Leer();
    Construir();
}

void TFrmPsInfoFiscalDeVentas_Caja::Leer() {
    const bool iniciada = !tr_.InTransaction();
    if (iniciada)
        tr_.StartTransaction();
    auto terminar = qScopeGuard([&] {
        if (iniciada && tr_.InTransaction())
            tr_.Commit();
    });
    const QDateTime desde(dia_, QTime(0, 0));
    const QDateTime hasta(dia_.addDays(1), QTime(0, 0));
    auto preparar = [&](const QString& sql) {
        auto q = std::make_unique<fb::Query>(db_, tr_, sql);
        for (const fb::DescripcionCampo& d : q->Parametros()) {
            QString p = d.nombre.toUpper();
            if (p.startsWith(u':'))
                p.remove(0, 1);
            if (p == u"CAJA")
                q->ParamByName(p).SetInteger(caja_);
            else if (p == u"DESDE")
                q->ParamByName(p).SetDateTime(desde);
            else if (p == u"HASTA")
                q->ParamByName(p).SetDateTime(hasta);
        }
        return q;
    };

    // 1. The title.
    {
        fb::Query q(db_, tr_, QStringLiteral("SELECT * FROM ALMACEN WHERE CODIGO = :COD"));
        q.ParamByName(QStringLiteral("COD")).SetInteger(almacen_);
        q.ExecQuery();
        if (!q.Eof()) {
            Empresa = q.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
            Nit = QStringLiteral("Nit: ") + q.FieldByName(QStringLiteral("IDENTIFICACION")).AsString().trimmed() +
                  u'-' + q.FieldByName(QStringLiteral("VERIFICACION")).AsString().trimmed();
        }
        NombreInforme = QStringLiteral("Comprobante de Informe Diario\rDía: ") +
                        FormatDateTime(QStringLiteral("dd-mmm-yyyy"), dia_);
    }
    // 2. The till's totals.
    {
        auto q = preparar(kPantallas);
        q->ExecQuery();
        for (; !q->Eof(); q->Next()) {
            ClnPantallas.Append();
            ClnPantallas.FieldByName(QStringLiteral("Indicativo")).SetAsInteger(1);
            ClnPantallas.FieldByName(QStringLiteral("CAJA"))
                .SetAsInteger(q->FieldByName(QStringLiteral("CAJA")).AsInteger());
            ClnPantallas.FieldByName(QStringLiteral("OPERACIONES"))
                .SetAsInteger(q->FieldByName(QStringLiteral("OPERACIONES")).AsInteger());
            for (const char* campo : {"Primer_Documento", "Ultimo_Documento"})
                ClnPantallas.FieldByName(QString::fromLatin1(campo))
                    .SetAsString(q->FieldByName(QString::fromLatin1(campo).toUpper()).AsString());
            Moneda neto;
            for (const char* campo :
                 {"BRUTO", "DESCUENTO", "IVA", "CONSUMO", "RETEICA", "RETEIVA", "RETEFUENTE", "DONACION"}) {
                const QString nombre = QString::fromLatin1(campo);
                const Moneda v = q->FieldByName(nombre).AsMoneda();
                ClnPantallas.FieldByName(nombre).SetAsCurrency(v);
                if (nombre == u"BRUTO" || nombre == u"IVA" || nombre == u"CONSUMO")
                    neto = neto + v;
                else if (nombre != u"DONACION")
                    neto = neto - v;
            }
            ClnPantallas.FieldByName(QStringLiteral("NETO")).SetAsCurrency(neto);
            ClnPantallas.FieldByName(QStringLiteral("ABONOS")).SetAsCurrency(Moneda());
            ClnPantallas.Post();
        }
    }
    // 3. Payments on account: notebook payments by means, receivables payments.
    QList<std::pair<QString, Moneda>> cuaderno;
    {
        auto q = preparar(kAbonosCuaderno);
        q->ExecQuery();
        for (; !q->Eof(); q->Next())
            cuaderno.append({q->FieldByName(QStringLiteral("DESCRIPCION")).AsString(),
                             q->FieldByName(QStringLiteral("VALOR")).AsMoneda()});
    }
    Moneda abonos;
    for (const auto& [medio, valor] : cuaderno)
        abonos = abonos + valor;
    {
        auto q = preparar(kAbonosCartera);
        q->ExecQuery();
        if (!q->Eof())
            abonos = abonos + Moneda::DesdeVariant(q->FieldByName(QStringLiteral("PAGADO")).AsVariant());
    }
    if (ClnPantallas.Locate(QStringLiteral("Indicativo;CAJA"), {1, caja_})) {
        ClnPantallas.Edit();
        ClnPantallas.FieldByName(QStringLiteral("ABONOS")).SetAsCurrency(abonos);
        ClnPantallas.Post();
    }
    // 4. Sales by payment means; 5 and 6: payments added to the means that sold.
    {
        auto q = preparar(kMediosPago);
        q->ExecQuery();
        for (; !q->Eof(); q->Next()) {
            ClnMediosPago.Append();
            ClnMediosPago.FieldByName(QStringLiteral("CAJA"))
                .SetAsInteger(q->FieldByName(QStringLiteral("CAJA")).AsInteger());
            ClnMediosPago.FieldByName(QStringLiteral("MODALIDAD_PAGO"))
                .SetAsString(q->FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsString());
            ClnMediosPago.FieldByName(QStringLiteral("TOTAL"))
                .SetAsCurrency(q->FieldByName(QStringLiteral("TOTAL")).AsMoneda());
            ClnMediosPago.Post();
        }
    }
    auto sumarMedio = [this](const QString& medio, Moneda valor) {
        if (valor == Moneda() || !ClnMediosPago.Locate(QStringLiteral("CAJA;MODALIDAD_PAGO"), {caja_, medio}))
            return;
        ClnMediosPago.Edit();
        ClnMediosPago.FieldByName(QStringLiteral("TOTAL"))
            .SetAsCurrency(ClnMediosPago.FieldByName(QStringLiteral("TOTAL")).AsCurrency() + valor);
        ClnMediosPago.Post();
    };
    for (const auto& [medio, valor] : cuaderno)
        sumarMedio(medio, valor);
    {
        auto q = preparar(kCarteraPorMedio);
        for (int codigo = 1; codigo <= int(kMediosCartera.size()); ++codigo) {
            q->ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
            q->ExecQuery();
            const Moneda valor = q->Eof() ? Moneda() : q->FieldByName(QStringLiteral("VALOR")).AsMoneda();
            q->Close();
            sumarMedio(kMediosCartera[codigo - 1], valor);
        }
    }
    // 7. VAT by rate.
    {
        auto q = preparar(kTarifas);
        q->ExecQuery();
        for (; !q->Eof(); q->Next()) {
            ClnTarifas.Append();
            ClnTarifas.FieldByName(QStringLiteral("CAJA"))
                .SetAsInteger(q->FieldByName(QStringLiteral("CAJA")).AsInteger());
            for (const char* campo : {"TARIFA", "BASE", "VALOR"})
                ClnTarifas.FieldByName(QString::fromLatin1(campo))
                    .SetAsCurrency(q->FieldByName(QString::fromLatin1(campo)).AsMoneda());
            ClnTarifas.Post();
        }
    }
    // 8. The classification lines.
    {
        fb::Query q(db_, tr_, kConceptos);
        q.ParamByName(QStringLiteral("almacen")).SetInteger(almacen_);
        q.ParamByName(QStringLiteral("fechaInicial")).SetDate(dia_);
        q.ParamByName(QStringLiteral("fechafinal")).SetDate(dia_);
        q.ParamByName(QStringLiteral("caja")).SetInteger(caja_);
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) {
            ClnConceptos.Append();
            ClnConceptos.FieldByName(QStringLiteral("Caja"))
                .SetAsInteger(q.FieldByName(QStringLiteral("CAJA")).AsInteger());
            ClnConceptos.FieldByName(QStringLiteral("Concepto"))
                .SetAsString(q.FieldByName(QStringLiteral("CONCEPTO")).AsString());
            for (const char* campo : {"Exento", "Gravado", "Bruto", "Descuento", "Iva", "Consumo"})
                ClnConceptos.FieldByName(QString::fromLatin1(campo))
                    .SetAsCurrency(q.FieldByName(QString::fromLatin1(campo).toUpper()).AsMoneda());
            ClnConceptos.Post();
        }
    }
    nombreCaja_ = NombreCaja(caja_);
}

QString TFrmPsInfoFiscalDeVentas_Caja::NombreCaja(qint32 codigo) {
    fb::Query q(db_, tr_, QStringLiteral(" Select descripcion from caja where codigo=:codigo"));
    q.ParamByName(QStringLiteral("codigo")).SetInteger(codigo);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
}

void TFrmPsInfoFiscalDeVentas_Caja::Filtrar(qint32 caja) {
    for (auto [ds, campo] :
         {std::pair{&ClnConceptos, "Caja"}, std::pair{&ClnMediosPago, "CAJA"}, std::pair{&ClnTarifas, "CAJA"}}) {
        ds->SetFiltered(false);
        ds->SetFilter(QStringLiteral("%1 = %2").arg(QLatin1String(campo)).arg(caja));
        ds->SetFiltered(true);
    }
}

Moneda TFrmPsInfoFiscalDeVentas_Caja::Suma(datos::TClientDataSet& ds, const QString& campo) {
    Moneda total;
    const int indice = ds.IndiceCampo(campo);
    for (int i = 0; i < ds.FilasVisibles(); ++i)
        total = total + Moneda::DesdeVariant(ds.ValorVisible(i, indice));
    return total;
}

void TFrmPsInfoFiscalDeVentas_Caja::Construir() {
    using impresion::TBandaInforme;
    const auto izquierda = Qt::AlignLeft | Qt::AlignVCenter;
    const auto derecha = Qt::AlignRight | Qt::AlignVCenter;
    const auto centro = Qt::AlignHCenter | Qt::AlignVCenter;
    auto campo = [](datos::TClientDataSet& ds, const char* nombre) {
        return [&ds, nombre] { return Monto(ds.FieldByName(QString::fromLatin1(nombre)).AsCurrency()); };
    };
    informe_.Titulo = QStringLiteral("Comprobante de Informe Diario");
    informe_.Datos = &ClnPantallas;

    // Title: company, Nit, the report's name in two lines, the page label.
    TBandaInforme& t = informe_.BandaTitulo;
    t.Alto = 96;
    t.Texto(QRectF(0, 0, kAncho, 20), Empresa, centro, true, 11);
    t.Texto(QRectF(0, 20, kAncho, 18), Nit, centro, false, 9);
    const QStringList nombre = NombreInforme.split(u'\r');
    t.Texto(QRectF(0, 40, kAncho, 18), nombre.value(0), centro, true, 10);
    t.Texto(QRectF(0, 58, kAncho, 18), nombre.value(1), centro, true, 10);
    t.Valor(
        QRectF(kAncho - 200, 78, 200, 16), [this] { return informe_.EtiquetaPagina(); }, derecha, false, 8);
    // The following pages repeat the title (and so the page label).
    informe_.EncabezadoPagina = t;

    // Detail: one per till row, each on its own page.
    TBandaInforme& d = informe_.Detalle;
    d.Alto = 4 * kRenglon + 8;
    d.NuevaPagina = true;
    d.AntesDeImprimir = [this](TBandaInforme&) {
        const qint32 caja = ClnPantallas.FieldByName(QStringLiteral("CAJA")).AsInteger();
        nombreCaja_ = ClnPantallas.FieldByName(QStringLiteral("Indicativo")).AsInteger() == 2
                          ? QStringLiteral("Resumen Final")
                          : NombreCaja(caja);
        Filtrar(caja);
    };
    const char* etiquetas[] = {"Usuario (Pantalla):", "Primera factura:", "Última factura:", "No de Operaciones:"};
    for (int i = 0; i < 4; ++i)
        d.Texto(QRectF(0, i * kRenglon, 180, kRenglon), QString::fromUtf8(etiquetas[i]), izquierda, true);
    d.Valor(
        QRectF(190, 0, 400, kRenglon), [this] { return nombreCaja_; }, izquierda);
    d.Valor(
        QRectF(190, kRenglon, 400, kRenglon),
        [this] { return ClnPantallas.FieldByName(QStringLiteral("Primer_Documento")).AsString(); }, izquierda);
    d.Valor(
        QRectF(190, 2 * kRenglon, 400, kRenglon),
        [this] { return ClnPantallas.FieldByName(QStringLiteral("Ultimo_Documento")).AsString(); }, izquierda);
    d.Valor(
        QRectF(190, 3 * kRenglon, 400, kRenglon),
        [this] { return QString::number(ClnPantallas.FieldByName(QStringLiteral("OPERACIONES")).AsInteger()); },
        izquierda);

    // Classification lines, their totals and the general values.
    const double x0 = 0, wConcepto = 210, wCol = (kAncho - wConcepto) / 6;
    auto columna = [&](int i) { return QRectF(x0 + wConcepto + i * wCol, 0, wCol - 4, kRenglon); };
    impresion::TSubDetalle conceptos;
    conceptos.Datos = &ClnConceptos;
    conceptos.Encabezado.Alto = 2 * kRenglon + 4;
    conceptos.Encabezado.Texto(QRectF(0, 0, kAncho, kRenglon), QStringLiteral("CLASIFICACIÓN / SERVICIOS"), centro,
                               true, 9);
    {
        const QStringList titulos{QStringLiteral("Vr. EXENTO"), QStringLiteral("VR.GRAVADO"),
                                  QStringLiteral("Vr. TOTAL"),  QStringLiteral("DESCUENTO"),
                                  QStringLiteral("Vr. IVA"),    QStringLiteral("Vr.CONSUMO")};
        conceptos.Encabezado.Texto(QRectF(0, kRenglon, wConcepto, kRenglon), QStringLiteral("Concepto"), izquierda,
                                   true);
        for (int i = 0; i < 6; ++i)
            conceptos.Encabezado.Texto(columna(i).translated(0, kRenglon), titulos[i], derecha, true);
        conceptos.Encabezado.Linea(0, 2 * kRenglon + 2, kAncho);
    }
    const char* columnas[] = {"Exento", "Gravado", "Bruto", "Descuento", "Iva", "Consumo"};
    conceptos.Detalle.Alto = kRenglon;
    conceptos.Detalle.Valor(
        QRectF(0, 0, wConcepto - 4, kRenglon),
        [this] { return ClnConceptos.FieldByName(QStringLiteral("Concepto")).AsString(); }, izquierda);
    for (int i = 0; i < 6; ++i)
        conceptos.Detalle.Valor(columna(i), campo(ClnConceptos, columnas[i]), derecha);
    conceptos.Pie.Alto = kRenglon + 6;
    conceptos.Pie.Linea(wConcepto, 2, kAncho - wConcepto);
    conceptos.Pie.Texto(QRectF(0, 4, wConcepto, kRenglon), QStringLiteral("RESUMEN DE TOTALES"), izquierda, true);
    for (int i = 0; i < 6; ++i)
        conceptos.Pie.Valor(
            columna(i).translated(0, 4),
            [this, c = columnas[i]] { return Monto(Suma(ClnConceptos, QString::fromLatin1(c))); }, derecha, true);
    {
        TBandaInforme generales;
        const struct {
            const char* etiqueta;
            const char* campo;
            bool regla;
        } lineas[] = {
            {"Valor bruto", "BRUTO", false},       {"Descuento", "DESCUENTO", false},
            {"Total IVA", "IVA", false},           {"Impoconsumo", "CONSUMO", false},
            {"Valor neto", "NETO", true},          {"Retención ICA", "RETEICA", false},
            {"Retención IVA", "RETEIVA", false},   {"Retención Fuente", "RETEFUENTE", false},
            {"Abonos a credito", "ABONOS", false}, {"Donaciones", "DONACION", false},
            {"Neto+Abono+Donac.", nullptr, true},
        };
        double y = 8;
        generales.Texto(QRectF(0, y, kAncho, kRenglon), QStringLiteral("RESUMEN GENERAL DE VALORES"), centro, true, 9);
        y += kRenglon + 4;
        for (const auto& l : lineas) {
            if (l.regla)
                generales.Linea(260, y, 200);
            generales.Texto(QRectF(60, y, 200, kRenglon), QString::fromUtf8(l.etiqueta), izquierda, l.regla);
            if (l.campo)
                generales.Valor(QRectF(260, y, 200, kRenglon), campo(ClnPantallas, l.campo), derecha, l.regla);
            else
                generales.Valor(
                    QRectF(260, y, 200, kRenglon),
                    [this] {
                        auto v = [this](const char* c) {
                            return ClnPantallas.FieldByName(QString::fromLatin1(c)).AsCurrency();
                        };
                        return Monto(v("ABONOS") + v("NETO") + v("DONACION"));
                    },
                    derecha, true);
            y += kRenglon;
        }
        generales.Alto = y + 8;
        conceptos.Pie.Hijas.push_back(std::move(generales));
    }
    informe_.SubDetalles.push_back(std::move(conceptos));

    // Payment means: one line each with its share, then the total received.
    impresion::TSubDetalle medios;
    medios.Datos = &ClnMediosPago;
    medios.Encabezado.Alto = kRenglon + 8;
    medios.Encabezado.Texto(QRectF(0, 4, kAncho, kRenglon), QStringLiteral("RESUMEN DE MEDIOS DE PAGO"), centro, true,
                            9);
    medios.Encabezado.Texto(QRectF(470, 4, 90, kRenglon), QStringLiteral("%"), derecha, true);
    medios.Detalle.Alto = kRenglon;
    medios.Detalle.Valor(
        QRectF(60, 0, 200, kRenglon),
        [this] { return ClnMediosPago.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsString(); }, izquierda);
    medios.Detalle.Valor(QRectF(260, 0, 200, kRenglon), campo(ClnMediosPago, "TOTAL"), derecha);
    medios.Detalle.Valor(QRectF(470, 0, 90, kRenglon), [this] {
        const Moneda total = ClnMediosPago.FieldByName(QStringLiteral("TOTAL")).AsCurrency();
        const Moneda recibido = Suma(ClnMediosPago, QStringLiteral("TOTAL"));
        const double parte = recibido == Moneda() ? total.ADouble() * 100 : total.ADouble() * 100 / recibido.ADouble();
        return FormatFloat(QStringLiteral("0,.00"), parte);
    });
    medios.Pie.Alto = kRenglon + 6;
    medios.Pie.Linea(260, 2, 300);
    medios.Pie.Texto(QRectF(60, 4, 200, kRenglon), QStringLiteral("Total recibido"), izquierda, true);
    medios.Pie.Valor(
        QRectF(260, 4, 200, kRenglon), [this] { return Monto(Suma(ClnMediosPago, QStringLiteral("TOTAL"))); }, derecha,
        true);
    medios.Pie.Texto(QRectF(470, 4, 90, kRenglon), QStringLiteral("100"), derecha, true);
    informe_.SubDetalles.push_back(std::move(medios));

    // VAT by rate, then the VAT total.
    impresion::TSubDetalle tarifas;
    tarifas.Datos = &ClnTarifas;
    tarifas.Encabezado.Alto = 2 * kRenglon + 8;
    tarifas.Encabezado.Texto(QRectF(0, 4, kAncho, kRenglon), QStringLiteral("RESUMEN DE IVA POR TARIFAS"), centro, true,
                             9);
    tarifas.Encabezado.Texto(QRectF(60, 4 + kRenglon, 150, kRenglon), QStringLiteral("Tarifa"), izquierda, true);
    tarifas.Encabezado.Texto(QRectF(210, 4 + kRenglon, 150, kRenglon), QStringLiteral("Valor base"), derecha, true);
    tarifas.Encabezado.Texto(QRectF(370, 4 + kRenglon, 150, kRenglon), QStringLiteral("Vr. IVA"), derecha, true);
    tarifas.Detalle.Alto = kRenglon;
    tarifas.Detalle.Valor(QRectF(60, 0, 150, kRenglon), campo(ClnTarifas, "TARIFA"), izquierda);
    tarifas.Detalle.Valor(QRectF(210, 0, 150, kRenglon), campo(ClnTarifas, "BASE"), derecha);
    tarifas.Detalle.Valor(QRectF(370, 0, 150, kRenglon), campo(ClnTarifas, "VALOR"), derecha);
    tarifas.Pie.Alto = kRenglon + 6;
    tarifas.Pie.Linea(370, 2, 150);
    tarifas.Pie.Texto(QRectF(60, 4, 150, kRenglon), QStringLiteral("TOTAL"), izquierda, true);
    tarifas.Pie.Valor(
        QRectF(370, 4, 150, kRenglon), [this] { return Monto(Suma(ClnTarifas, QStringLiteral("VALOR"))); }, derecha,
        true);
    informe_.SubDetalles.push_back(std::move(tarifas));
}

bool TFrmPsInfoFiscalDeVentas_Caja::Imprimir() { return informe_.Imprimir(impresion::Impresora()); }

bool ImprimirInformeFiscal(const QDate& dia) {
    fb::Database& tienda = DMPrincipal->IBDtbAdmin;
    fb::Transaction tr(tienda);
    TFrmPsInfoFiscalDeVentas_Caja informe(tienda, tr, RegRutas.Almacen.toInt(), RegRutas.Caja.toInt(), dia);
    return informe.Imprimir();
}

bool CajaImprimeFiscal() {
    fb::Database& tienda = DMPrincipal->IBDtbAdmin;
    fb::Transaction tr(tienda);
    tr.StartTransaction();
    fb::Query q(tienda, tr, QStringLiteral("SELECT IMPRIME_FISCAL FROM CAJA WHERE CODIGO = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(RegRutas.Caja.toInt());
    q.ExecQuery();
    const bool imprime = !q.Eof() && q.FieldByName(QStringLiteral("IMPRIME_FISCAL")).AsString().trimmed() == u"S";
    q.Close();
    tr.Commit();
    return imprime;
}
