/*
 * Turns one month of one store into a printable income statement. The constructor runs Leer, which
 * gathers the figures as rows tagged with a group from 1 to 5, writes them to CdsDatos and splits
 * them into group totals and details; Construir then ties the report's bands to those two sets.
 * The results are not worked out while reading: the group footers compute them as they print and
 * carry amounts from one group to the next in members. The groups must therefore print in
 * ascending order, and UtilidadBruta and UtilidadFija mean something only after a pass.
 */
#include "backoffice/reports/UntPsInfoEstadoResultados.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/reports/ConceptosGastos.h"
#include "backoffice/reports/LanzadorReportes.h"
#include "common/Formatos.h"
#include "platform/LecturaTransaccion.h"
#include "platform/Reloj.h"

#include <vector>

namespace {

using datos::ftCurrency;
using datos::ftInteger;
using datos::ftString;
using impresion::kAnchoInforme;
using impresion::kDerechaInforme;
using impresion::kIzquierdaInforme;
using impresion::kRenglonInforme;
using impresion::TBandaInforme;

const QString kMascaraPorcentaje = QStringLiteral("0.00");

// Page layout, 1/96 inch: the concept, its value, its share.
const QRectF kConcepto(0, 0, 420, kRenglonInforme);
const QRectF kValor(430, 0, 150, kRenglonInforme);
const QRectF kPorcentaje(590, 0, 130, kRenglonInforme);

// A row on its way to CdsDatos. Rows print in the order they enter the list, and the first one of
// each grupo has to be its total.
struct TFuente {
    int grupo;
    QString texto;
    Moneda valor;
};

}  // namespace

// The bands built here keep pointers to grupos_ and detalles_ and lambdas that hold this, so the
// object must stay at the same address for as long as the report is used.
TFrmPsInfoEstadoResultados::TFrmPsInfoEstadoResultados(fb::Transaction& tr,
                                                       const TParametrosEstadoResultados& parametros)
    : tr_(tr),
      parametros_(parametros) {
    // One layout for the three sets, so that Leer can hand a row of CdsDatos to either of the
    // others as a list of values by position.
    for (datos::TClientDataSet* ds : {&CdsDatos, &grupos_, &detalles_}) {
        ds->AddField(QStringLiteral("GRUPO"), ftInteger);
        ds->AddField(QStringLiteral("TOT_VENTAS"), ftString, 60);
        ds->AddField(QStringLiteral("VENTAS"), ftCurrency);
        ds->CreateDataSet();
    }
    // Reading goes first: Construir copies the store's name, the Nit and the report's name into
    // the bands.
    Leer();
    Construir();
}

// Collects the rows in memory before filling CdsDatos, because a total such as the costs is known
// only once its query has been read to the end, yet must stand ahead of its details.
void TFrmPsInfoEstadoResultados::Leer() {
    const TRangoFechas mes = RangoDelMes(parametros_.fecha.year(), parametros_.fecha.month());
    const fb::LecturaEnTransaccion lectura(tr_);
    fb::Database& db = tr_.DB();
    {
        const reportes::TEmpresaInforme empresa = reportes::EmpresaDeAlmacen(tr_, parametros_.almacen);
        // An unknown store leaves Empresa and Nit empty; the figures are read all the same.
        if (empresa.existe) {
            Empresa = empresa.nombre;
            nitCompleto_ = empresa.nit;
            Nit = QStringLiteral("Nit: ") + nitCompleto_;
        }
    }
    NombreInforme = QStringLiteral("Ingresos, costos y gastos (") +
                    FormatDateTime(QStringLiteral("mmm-yyyy"), parametros_.fecha) + u')';

    std::vector<TFuente> fuente;
    // 1: the store's sales of the month.
    {
        // The upper bound is exclusive. A SUM without GROUP BY returns one row even when no
        // document matches, so an idle month still gets its VENTAS row, which group 1 needs as its
        // total.
        fb::Query q(db, tr_,
                    QStringLiteral("SELECT VALOR(SUM(M.TOTAL_BRUTO)) FROM MOVIMIENTOM M "
                                   "WHERE M.ALMACEN = :ALMACEN AND M.FECHA >= :DESDE AND M.FECHA < :HASTA"));
        q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(parametros_.almacen);
        q.ParamByName(QStringLiteral("DESDE")).SetDateTime(InicioDia(mes.desde));
        q.ParamByName(QStringLiteral("HASTA")).SetDateTime(FinDia(mes.hasta));
        q.ExecQuery();
        fuente.push_back({1, QStringLiteral("VENTAS"), q.Eof() ? Moneda() : q.FieldAt(0).AsMoneda()});
    }
    // 2 and 4: the classifications' sales and costs; the costs' total is
    // that of the first level.
    struct TClase {
        QString descripcion;
        Moneda bruto, costo;
    };
    std::vector<TClase> clases;
    Moneda costos;
    {
        // The join serves only to learn the level; being a left join, it keeps the line of a code
        // that has no CLASIFICACION row.
        fb::Query q(db, tr_,
                    QStringLiteral("SELECT V.DESCRIPCION, V.BRUTO, V.COSTO, C.NIVEL "
                                   "FROM VENTAS_POR_CLASIF(:ALMACENES, :DESDE, :HASTA) V "
                                   "LEFT JOIN CLASIFICACION C ON C.CODIGO = V.CODIGO"));
        q.ParamByName(QStringLiteral("ALMACENES")).SetString(ListaCodigos({parametros_.almacen}));
        q.ParamByName(QStringLiteral("DESDE")).SetDate(mes.desde);
        q.ParamByName(QStringLiteral("HASTA")).SetDate(mes.hasta);
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            TClase c{q.FieldAt(0).AsString().trimmed(), q.FieldAt(1).AsMoneda(),
                     Moneda::DesdeDouble(q.FieldAt(2).AsDouble())};
            // Deeper levels are listed but not added, or a cost could count twice: with 100 at
            // level 1 and 60 and 40 below it, costos is 100, not 200.
            if (q.FieldAt(3).AsInteger() == 1)
                costos = costos + c.costo;
            clases.push_back(std::move(c));
        }
    }
    // Each classification is used twice, its sales in group 1 and its cost in group 2, which is
    // why the query's rows were kept in clases.
    for (const TClase& c : clases)
        fuente.push_back({1, c.descripcion, c.bruto});
    fuente.push_back({2, QStringLiteral("COSTOS"), costos});
    for (const TClase& c : clases)
        fuente.push_back({2, c.descripcion, c.costo});
    // 3 to 5: the expenses of the month's last day.
    struct TConcepto {
        QString descripcion;
        int padre;
        Moneda valor;
    };
    std::vector<TConcepto> conceptos;
    Moneda gastos, personal, generales;
    {
        // The date condition belongs to the join: in a WHERE it would drop the concepts that have
        // no value on that day, and they would vanish from the report.
        fb::Query q(db, tr_,
                    QStringLiteral("SELECT M.MAC_DESCRIPCION, M.MAC_PADRE, VALOR(D.DEC_VALOR) "
                                   "FROM MAYOR_CONCEPTOS M LEFT JOIN DETALLE_CONCEPTOS D "
                                   "ON D.DEC_CODIGO = M.MAC_CODIGO AND D.DEC_FECHA = :FECHA "
                                   "ORDER BY M.MAC_CODIGO"));
        q.ParamByName(QStringLiteral("FECHA")).SetDate(FechaValoresConceptos(mes.hasta.year(), mes.hasta.month()));
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            TConcepto c{q.FieldAt(0).AsString().trimmed(), q.FieldAt(1).AsInteger(),
                        Moneda::DesdeDouble(q.FieldAt(2).AsDouble())};
            // Every concept adds to gastos, whatever its parent. With 300 under personnel, 200
            // under general and 50 under another parent, group 3 shows 550 while groups 4 and 5
            // show 300 and 200.
            gastos = gastos + c.valor;
            if (c.padre == kConceptoGastosPersonal)
                personal = personal + c.valor;
            else if (c.padre == kConceptoGastosGenerales)
                generales = generales + c.valor;
            conceptos.push_back(std::move(c));
        }
    }
    fuente.push_back({3, QStringLiteral("GASTOS OPERACIONALES"), gastos});
    fuente.push_back({4, QStringLiteral("    GASTOS DE PERSONAL"), personal});
    // One walk over the concepts per parent puts each row below its own total. A concept with
    // neither parent gets no row, though gastos includes it.
    for (const TConcepto& c : conceptos)
        if (c.padre == kConceptoGastosPersonal)
            fuente.push_back({4, c.descripcion, c.valor});
    fuente.push_back({5, QStringLiteral("    GASTOS GENERALES"), generales});
    for (const TConcepto& c : conceptos)
        if (c.padre == kConceptoGastosGenerales)
            fuente.push_back({5, c.descripcion, c.valor});

    // Into CdsDatos in that order; a group that ended with its total alone
    // gets a filler row before the next group.
    const datos::TActualizacion lote(CdsDatos);
    // Groups run from 1 to 5 without a gap, so f.grupo - 1 is the group just ended. Group 3 has
    // nothing but its total: when the first row of group 4 arrives, filas is 1 and a filler goes
    // in under 3. Group 5 has no successor and so gets no filler.
    int anterior = 0, filas = 0;
    for (const TFuente& f : fuente) {
        if (anterior != 0 && f.grupo != anterior) {
            if (filas == 1)
                CdsDatos.AppendRecord({f.grupo - 1, kTextoNoImprime, Moneda().AVariant()});
            filas = 0;
        }
        CdsDatos.AppendRecord({f.grupo, f.texto, f.valor.AVariant()});
        anterior = f.grupo;
        ++filas;
    }
    // Each group's first row is its total; the rest its details.
    int grupo = 0;
    // Relies on the rows of a group standing together: a change of GRUPO marks a total. A filler
    // always follows its group's total, so it lands in detalles_.
    for (CdsDatos.First(); !CdsDatos.Eof(); CdsDatos.Next()) {
        const int g = CdsDatos.FieldByName(QStringLiteral("GRUPO")).AsInteger();
        const QVariantList fila = {g, CdsDatos.FieldByName(QStringLiteral("TOT_VENTAS")).AsString(),
                                   CdsDatos.FieldByName(QStringLiteral("VENTAS")).AsCurrency().AVariant()};
        (g != grupo ? grupos_ : detalles_).AppendRecord(fila);
        grupo = g;
    }
    CdsDatos.First();
}

// Makes grupos_ the master set and detalles_ its sub-detail. Amounts are given as lambdas, read
// from the current row each time a band prints.
void TFrmPsInfoEstadoResultados::Construir() {
    informe_.Titulo = NombreInforme;
    informe_.Datos = &grupos_;
    // The title's and the page header's texts; each pass starts with the
    // remembered totals cleared.
    reportes::PonerMarcoInforme(informe_, Empresa, Nit, NombreInforme,
                                Empresa + QStringLiteral(" Nit: ") + nitCompleto_, kAnchoInforme);
    informe_.BandaTitulo.AntesDeImprimir = [this](TBandaInforme&) {
        base_ = ventas_ = gastos_ = bruta_ = fija_ = Moneda();
    };
    informe_.EncabezadoPagina.Habilitada = parametros_.imprimirTitulos;

    TBandaInforme& c = informe_.EncabezadoColumnas;
    c.Alto = kRenglonInforme + 6;
    c.Texto(kConcepto, QStringLiteral("CONCEPTO"), kIzquierdaInforme, true);
    c.Texto(kValor, QStringLiteral("VALOR"), kDerechaInforme, true);
    c.Texto(kPorcentaje, QStringLiteral("PORCENTAJE"), kDerechaInforme, true);
    c.Linea(0, kRenglonInforme + 2, kAnchoInforme);

    // One pass per group: its rows are the details of its GRUPO.
    informe_.Detalle.Alto = 0;
    // The band has no height and shows nothing; its hook narrows detalles_ to the current group
    // before the sub-detail walks it. Without that, each group would list the details of all
    // groups.
    informe_.Detalle.AntesDeImprimir = [this](TBandaInforme&) {
        detalles_.SetFiltered(false);
        detalles_.SetFilter(QStringLiteral("GRUPO = %1").arg(grupos_.FieldByName(QStringLiteral("GRUPO")).AsInteger()));
        detalles_.SetFiltered(true);
    };
    const auto campo = [](datos::TClientDataSet& ds, const char* nombre) -> datos::TField& {
        return ds.FieldByName(QLatin1String(nombre));
    };
    impresion::TSubDetalle s;
    s.Datos = &detalles_;
    // Group header: the group's total, its base for the shares.
    s.Encabezado.Alto = kRenglonInforme + 2;
    // Must run before the group's rows, whose share is computed against base_.
    s.Encabezado.AntesDeImprimir = [this, campo](TBandaInforme&) { base_ = campo(grupos_, "VENTAS").AsCurrency(); };
    s.Encabezado.Valor(
        kConcepto, [this, campo] { return campo(grupos_, "TOT_VENTAS").AsString(); }, kIzquierdaInforme, true);
    s.Encabezado.Valor(
        kValor, [this, campo] { return FormatearImporte(campo(grupos_, "VENTAS").AsCurrency()); }, kDerechaInforme,
        true);
    // A fixed text, so a group whose total is zero shows 100 as well.
    s.Encabezado.Texto(kPorcentaje, FormatFloat(kMascaraPorcentaje, 100), kDerechaInforme, true);
    // Detail: a row with its share of the group's total; a filler prints blank.
    s.Detalle.Alto = kRenglonInforme;
    const auto relleno = [this, campo] { return campo(detalles_, "TOT_VENTAS").AsString() == kTextoNoImprime; };
    s.Detalle.Valor(
        kConcepto, [campo, relleno, this] { return relleno() ? QString() : campo(detalles_, "TOT_VENTAS").AsString(); },
        kIzquierdaInforme);
    s.Detalle.Valor(
        kValor,
        [campo, relleno, this] {
            return relleno() ? QString() : FormatearImporte(campo(detalles_, "VENTAS").AsCurrency());
        },
        kDerechaInforme);
    s.Detalle.Valor(
        kPorcentaje,
        [campo, relleno, this] {
            if (relleno())
                return QString();
            const double v = campo(detalles_, "VENTAS").AsCurrency().ADouble();
            // 250 in a group of 1000 gives 25. A zero or negative total gives 0, which also avoids
            // the division by zero. Where classifications of several levels are listed, the shares
            // of a group can add up to more than 100.
            return FormatFloat(kMascaraPorcentaje, base_ > Moneda() ? v * 100 / base_.ADouble() : 0);
        },
        kDerechaInforme);
    // Group footer: the results after the costs and after the expenses.
    s.Pie.Alto = kRenglonInforme + 8;
    // Example: sales of 1000 in group 1 and costs of 600 in group 2 give bruta_ 400; expenses of
    // 250 in group 3 are kept until group 5, where fija_ becomes 150. Groups 4 and 5 are not
    // subtracted, since gastos_ already contains them.
    s.Pie.AntesDeImprimir = [this, campo](TBandaInforme& b) {
        const int g = campo(grupos_, "GRUPO").AsInteger();
        const Moneda total = campo(grupos_, "VENTAS").AsCurrency();
        if (g == 1)
            ventas_ = total;
        else if (g == 2)
            bruta_ = ventas_ - total;
        else if (g == 3)
            gastos_ = total;
        else if (g == 5)
            fija_ = bruta_ - gastos_;
        // Hiding comes after the sums, so groups 1 and 3 leave their totals behind without
        // printing a footer.
        b.Habilitada = g == 2 || g == 5;
    };
    s.Pie.Linea(kValor.left(), 2, kValor.width());
    s.Pie.Valor(
        kConcepto.translated(0, 4),
        [this, campo] {
            return campo(grupos_, "GRUPO").AsInteger() == 2 ? QStringLiteral("UTILIDAD / PERDIDA BRUTA")
                                                            : QStringLiteral("UTILIDAD / PERDIDA FIJA");
        },
        kIzquierdaInforme, true);
    s.Pie.Valor(
        kValor.translated(0, 4),
        [this, campo] { return FormatearImporte(campo(grupos_, "GRUPO").AsInteger() == 2 ? bruta_ : fija_); },
        kDerechaInforme, true);
    // The lambdas hold campo and relleno by value, so they stay valid after this method returns.
    informe_.SubDetalles.push_back(std::move(s));

    TBandaInforme& r = informe_.Resumen;
    r.Alto = 2 * kRenglonInforme;
    // The clock is read when the band prints, so the time is that of the pass and not of the
    // reading.
    r.Valor(
        QRectF(0, kRenglonInforme, kAnchoInforme, kRenglonInforme),
        [] {
            return QStringLiteral("Fecha de elaboración : ") +
                   FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), plataforma::Ahora());
        },
        kIzquierdaInforme);
}
