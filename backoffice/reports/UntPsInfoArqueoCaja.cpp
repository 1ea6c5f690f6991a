/*
 * Builds the printed cash count of one till shift. The constructor does it all: it defines the
 * in-memory table, reads the amounts per payment means, the shift's data and the counted notes and
 * coins, and then lays out the bands. Shift data and denominations are copied into the bands as
 * fixed text, so reading has to come before building. The amounts are fetched from CdsArqueo while
 * printing, through closures that hold this object, so it must stay alive and in place until the
 * report is done.
 */
#include "backoffice/reports/UntPsInfoArqueoCaja.h"

#include "backoffice/reports/LanzadorReportes.h"
#include "common/Formatos.h"
#include "platform/LecturaTransaccion.h"
#include "platform/Reloj.h"
#include "till/shift/UntPsInfoFiscalDeVentas_Caja.h"

#include <map>

namespace {

using datos::ftCurrency;
using datos::ftInteger;
using datos::ftString;
using impresion::kAnchoInforme;
using impresion::kCentroInforme;
using impresion::kDerechaInforme;
using impresion::kIzquierdaInforme;
using impresion::kRenglonInforme;
using impresion::TBandaInforme;
using informefiscal::Suma;

// :ALMACEN, :CAJERO, :CAJA, :TURNO and the shift's day as [:DESDE, :HASTA),
// from its midnight to the next one, whatever time of day the columns hold.
void ClavesTurno(fb::Query& q, const TParametrosInformeArqueo& p) {
    // Sets six parameters without testing for them, so a statement passed here must name each one.
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(p.almacen);
    q.ParamByName(QStringLiteral("DESDE")).SetDateTime(QDateTime(p.fecha, QTime(0, 0)));
    q.ParamByName(QStringLiteral("HASTA")).SetDateTime(QDateTime(p.fecha.addDays(1), QTime(0, 0)));
    q.ParamByName(QStringLiteral("CAJERO")).SetInteger(p.cajero);
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(p.caja);
    q.ParamByName(QStringLiteral("TURNO")).SetInteger(p.turno);
}

// Page layout, 1/96 inch, on the printable width of a letter or A4 page.

// The payment means, then eight amounts; the last three turn red.
constexpr double kAnchoNombre = 128;
// The room left by the name is shared equally by the eight amounts; a printable width of 720 would
// give each 74.
constexpr double kAnchoMonto = (kAnchoInforme - kAnchoNombre) / 8;
// These names serve three ways: as fields of CdsArqueo, in upper case as result columns of the
// procedure, and by position as the printed columns. A change of order must be carried over to
// kTitulos and kPrimerRojo.
const char* const kMontos[] = {"MontoInicial",    "IngresoPorVentas", "IngresosAdicionales",
                               "AbonosACreditos", "RetirosParciales", "Totales",
                               "Arqueo",          "Diferencia"};
// The column titles, in two lines where one does not fit its column.
const std::pair<const char*, const char*> kTitulos[] = {
    {"Modalidades de Pago", ""}, {"Monto", "inicial"},   {"Ventas +", "Abonos"}, {"Ingresos", "Adicionales"},
    {"Abonos a", "crédito"},     {"Retiros", "Parcial"}, {"En Caja", ""},        {"Arqueo", ""},
    {"Diferencia", ""}};
// Counts from 0 within kMontos, not within the printed columns, where the name comes first and
// shifts it by one.
constexpr int kPrimerRojo = 5;  // "En Caja" (Totales), "Arqueo", "Diferencia": the last three amounts
// Column 0 is the name and 1 to 8 are the amounts. Each cell is 4 units narrower than its share,
// which keeps neighbouring figures apart.
QRectF Columna(int i, double y = 0) {
    return i == 0 ? QRectF(0, y, kAnchoNombre - 4, kRenglonInforme)
                  : QRectF(kAnchoNombre + (i - 1) * kAnchoMonto, y, kAnchoMonto - 4, kRenglonInforme);
}

// The denomination block: notes on the left, coins on the right, a row per
// denomination (value, "X", count, "=", amount).
constexpr double kBilletesX = 0;
constexpr double kMonedasX = 380;
constexpr double kPrimeraFilaY = 40;

QString TextoValor(Moneda valor) { return FormatFloat(QStringLiteral("$0,."), valor.ADouble()); }
QString TextoEntero(Moneda valor) { return FormatFloat(QStringLiteral("0,."), valor.ADouble()); }

}  // namespace

TFrmPsInfoArqueoCaja::TFrmPsInfoArqueoCaja(fb::Database& tienda, fb::Transaction& tr,
                                           const TParametrosInformeArqueo& parametros)
    : db_(tienda),
      tr_(tr),
      parametros_(parametros) {
    CdsArqueo.AddField(QStringLiteral("Codigo"), ftInteger);
    CdsArqueo.AddField(QStringLiteral("Nombre"), ftString, 40);
    // Diferencia is declared as calculated and the others as stored, so it follows the two amounts
    // it depends on and is not written by the reading loop.
    for (const char* campo : kMontos)
        CdsArqueo.AddField(QString::fromLatin1(campo), ftCurrency, 0,
                           QLatin1String(campo) == u"Diferencia" ? datos::fkCalculated : datos::fkData);
    // Counted less expected: a count of 95,000 against 100,000 gives -5,000, so a shortage is
    // negative.
    CdsArqueo.OnCalcFields = [](datos::TDataSet& ds) {
        ds.FieldByName(QStringLiteral("Diferencia"))
            .SetAsCurrency(ds.FieldByName(QStringLiteral("Arqueo")).AsCurrency() -
                           ds.FieldByName(QStringLiteral("Totales")).AsCurrency());
    };
    CdsArqueo.CreateDataSet();
    Empresa = parametros_.empresa + u'\n' + QStringLiteral("Nit: ") + parametros_.nit;
    NombreInforme =
        QStringLiteral("Arqueo de caja (") + FormatDateTime(QStringLiteral("dd-mmm-yyyy"), parametros_.fecha) + u')';
    // Must come before Construir, which copies the shift's texts and the denominations into the
    // bands as they stand at that moment.
    Leer();
    Construir();
}

// Trims first, so a padded code still matches. Whatever is neither "A" nor "S" counts as closed, a
// blank state included.
QString TFrmPsInfoArqueoCaja::TextoEstado(const QString& estado) {
    const QString e = estado.trimmed();
    if (e == u"A")
        return QStringLiteral("Activo");
    if (e == u"S")
        return QStringLiteral("Suspendido");
    return QStringLiteral("Cerrado");
}

// Compares at two decimals, so a remainder beyond the cents does not turn a line red: 100.001 and
// 100.00 both scale to 10000.
bool TFrmPsInfoArqueoCaja::Difieren(Moneda a, Moneda b) { return a.AEscalado(2) != b.AEscalado(2); }

Moneda TFrmPsInfoArqueoCaja::TotalBilletes() const {
    Moneda total;
    for (const TDenominacion& d : Billetes)
        total += d.monto;
    return total;
}

Moneda TFrmPsInfoArqueoCaja::TotalMonedas() const {
    Moneda total;
    for (const TDenominacion& d : Monedas)
        total += d.monto;
    return total;
}

void TFrmPsInfoArqueoCaja::Leer() {
    // Lives until the method returns, so the two reads called at the end fall within it as well.
    const fb::LecturaEnTransaccion lectura(tr_);
    {
        fb::Query q(db_, tr_,
                    QStringLiteral("SELECT CODIGO, NOMBRE, MONTOINICIAL, INGRESOPORVENTAS, INGRESOSADICIONALES, "
                                   "RETIROSPARCIALES, ABONOSACREDITOS, TOTALES, ARQUEO FROM "
                                   "ARQUEO_CAJA(:ALMACEN, :FECHA, :TURNO, :CAJA, :CAJERO)"));
        q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(parametros_.almacen);
        // The procedure takes the shift's day as a plain date, whereas the table reads further
        // down use the midnight-to-midnight range of ClavesTurno.
        q.ParamByName(QStringLiteral("FECHA")).SetDate(parametros_.fecha);
        q.ParamByName(QStringLiteral("TURNO")).SetInteger(parametros_.turno);
        q.ParamByName(QStringLiteral("CAJA")).SetInteger(parametros_.caja);
        q.ParamByName(QStringLiteral("CAJERO")).SetInteger(parametros_.cajero);
        // Confined to the inner block together with the query, so both have ended before the
        // cursor is moved and the next reads begin.
        datos::TActualizacion lote(CdsArqueo);
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            CdsArqueo.Append();
            CdsArqueo.FieldByName(QStringLiteral("Codigo"))
                .SetAsInteger(q.FieldByName(QStringLiteral("CODIGO")).AsInteger());
            CdsArqueo.FieldByName(QStringLiteral("Nombre"))
                .SetAsString(q.FieldByName(QStringLiteral("NOMBRE")).AsString().trimmed());
            // Diferencia is passed over because it is calculated; the other names match the
            // procedure's columns once in upper case.
            for (const char* campo : kMontos)
                if (QLatin1String(campo) != u"Diferencia")
                    CdsArqueo.FieldByName(QString::fromLatin1(campo))
                        .SetAsCurrency(q.FieldByName(QString::fromLatin1(campo).toUpper()).AsMoneda());
            CdsArqueo.Post();
        }
    }
    // Appending leaves the cursor on the last row, so it is put back on the first.
    CdsArqueo.First();
    LeerTurno();
    LeerDenominaciones();
}

// Uses the first matching row. The left joins keep the shift even when its user, till or shift
// name is not found.
void TFrmPsInfoArqueoCaja::LeerTurno() {
    fb::Query q(db_, tr_,
                QStringLiteral("SELECT U.USUARIO, C.DESCRIPCION, T.NOMBRE, B.HORA_INICIO, B.HORA_FINAL, "
                               "B.TIEMPO_TRABAJO, B.TIEMPO_SUSPENSIONES, B.NUMSUSPENSIONES, B.ESTADO "
                               "FROM BITACORA_TURNOS B LEFT JOIN USUARIO U ON (U.CODIGO = B.USUARIO) "
                               "LEFT JOIN CAJA C ON (C.CODIGO = B.CAJA) LEFT JOIN TURNO T ON (T.CODIGO = B.TURNO) "
                               "WHERE B.ALMACEN = :ALMACEN AND B.FECHA >= :DESDE AND B.FECHA < :HASTA AND "
                               "B.USUARIO = :CAJERO AND B.CAJA = :CAJA AND B.TURNO = :TURNO"));
    ClavesTurno(q, parametros_);
    q.ExecQuery();
    // Without a record of the shift, Turno keeps its initial values and the report is still built
    // from the rest.
    if (q.Eof())
        return;
    auto texto = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString().trimmed(); };
    // A null hour becomes an empty text, so the label is printed with nothing beside it.
    auto hora = [&q](const char* c) {
        const fb::Field& f = q.FieldByName(QString::fromLatin1(c));
        return f.IsNull() ? QString() : FormatDateTime(QStringLiteral("hh:mm:ss AM/PM"), f.AsDateTime());
    };
    // The column is divided by 60 and labelled as minutes, so it is taken to hold seconds: 5400
    // prints as 90 minutes with two decimals. Dividing by 60.0 keeps the fraction that integer
    // division would drop.
    auto minutos = [&q](const char* c) {
        return FormatFloat(QStringLiteral("0,.00"), q.FieldByName(QString::fromLatin1(c)).AsInteger() / 60.0) +
               QStringLiteral(" min");
    };
    Turno.cajero = texto("USUARIO");
    Turno.caja = texto("DESCRIPCION");
    Turno.turno = texto("NOMBRE");
    Turno.horaInicial = hora("HORA_INICIO");
    Turno.horaFinal = hora("HORA_FINAL");
    Turno.suspensiones = QString::number(q.FieldByName(QStringLiteral("NUMSUSPENSIONES")).AsInteger());
    Turno.tiempoTrabajo = minutos("TIEMPO_TRABAJO");
    Turno.tiempoSuspendido = minutos("TIEMPO_SUSPENSIONES");
    Turno.estado = TextoEstado(texto("ESTADO"));
}

// Works in two passes: the shift's counts go into a map, then the full list of denominations is
// walked and matched against it. A denomination that was not counted therefore still gets its row.
void TFrmPsInfoArqueoCaja::LeerDenominaciones() {
    // The counts of the shift by class and denomination.
    std::map<std::pair<QString, qint32>, Moneda> contados;
    {
        fb::Query q(db_, tr_,
                    QStringLiteral("SELECT CLASE, DENOMINACION, CANTIDAD FROM BITACORA_TURNOSD WHERE ALMACEN = "
                                   ":ALMACEN AND FECHA >= :DESDE AND FECHA < :HASTA AND USUARIO = :CAJERO AND "
                                   "CAJA = :CAJA AND TURNO = :TURNO"));
        ClavesTurno(q, parametros_);
        // Adds rather than assigns, so several records of one class and denomination are put
        // together: counts of 2 and 3 become 5.
        for (q.ExecQuery(); !q.Eof(); q.Next())
            contados[{q.FieldByName(QStringLiteral("CLASE")).AsString().trimmed(),
                      q.FieldByName(QStringLiteral("DENOMINACION")).AsInteger()}] +=
                q.FieldByName(QStringLiteral("CANTIDAD")).AsMoneda();
    }
    // The order by code is also the printed order within notes and coins, since rows are appended
    // as they arrive.
    fb::Query q(db_, tr_, QStringLiteral("SELECT CODIGO, VALOR, CLASE FROM DENOMINACION ORDER BY CODIGO"));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        // Trimmed just like the class in the map's key; otherwise padding would keep the two from
        // matching.
        const QString clase = q.FieldByName(QStringLiteral("CLASE")).AsString().trimmed();
        TDenominacion d;
        d.valor = q.FieldByName(QStringLiteral("VALOR")).AsMoneda();
        // Notes are class B; coins of any class but M keep no count.
        if (clase == u"B" || clase == u"M") {
            // The key pairs class with CODIGO, not with the face value, because the DENOMINACION
            // column of the counts holds that code.
            const auto it = contados.find({clase, q.FieldByName(QStringLiteral("CODIGO")).AsInteger()});
            if (it != contados.end()) {
                d.cantidad = it->second;
                // Three notes of 50,000 give 150,000. When no count is found, quantity and amount
                // keep their initial values.
                d.monto = d.valor * d.cantidad;
            }
        }
        (clase == u"B" ? Billetes : Monedas).push_back(d);
    }
}

// Fills the band with fixed texts for notes and coins side by side and sets its height at the end,
// from the longer side.
void TFrmPsInfoArqueoCaja::ConstruirDenominaciones(TBandaInforme& b) const {
    b.Texto(QRectF(0, 4, kAnchoInforme, kRenglonInforme), QStringLiteral("Resumen de Denominaciones"),
            kIzquierdaInforme, true, 9);
    b.Texto(QRectF(kBilletesX, 22, 270, kRenglonInforme), QStringLiteral("Billetes"), kIzquierdaInforme, true);
    b.Texto(QRectF(kMonedasX, 22, 270, kRenglonInforme), QStringLiteral("Monedas"), kIzquierdaInforme, true);
    // Row 0 lies at 40, below the title and the two headings.
    auto y = [](size_t fila) { return kPrimeraFilaY + double(fila) * kRenglonInforme; };
    auto fila = [&b](double x, double alto, const QString& valor, const QString& cantidad, const QString& monto) {
        b.Texto(QRectF(x, alto, 80, kRenglonInforme), valor, kDerechaInforme);
        b.Texto(QRectF(x + 84, alto, 14, kRenglonInforme), QStringLiteral("X"), kCentroInforme);
        b.Texto(QRectF(x + 100, alto, 60, kRenglonInforme), cantidad, kDerechaInforme);
        b.Texto(QRectF(x + 164, alto, 14, kRenglonInforme), QStringLiteral("="), kCentroInforme);
        b.Texto(QRectF(x + 180, alto, 90, kRenglonInforme), monto, kDerechaInforme);
    };
    // Uses the same offsets as fila for the sign and the amount, so totals line up with the rows
    // above. The rule is optional because the grand total follows another total and goes without
    // one.
    auto total = [&b](double x, double alto, const QString& rotulo, Moneda valor, bool linea) {
        b.Texto(QRectF(x, alto, 160, kRenglonInforme), rotulo, kIzquierdaInforme, true);
        b.Texto(QRectF(x + 164, alto, 14, kRenglonInforme), QStringLiteral("="), kCentroInforme);
        b.Texto(QRectF(x + 180, alto, 90, kRenglonInforme), TextoEntero(valor), kDerechaInforme, true);
        if (linea)
            b.Linea(x + 180, alto, 90);
    };
    for (size_t i = 0; i < Billetes.size(); ++i)
        fila(kBilletesX, y(i), TextoValor(Billetes[i].valor), TextoEntero(Billetes[i].cantidad),
             TextoEntero(Billetes[i].monto));
    for (size_t i = 0; i < Monedas.size(); ++i)
        fila(kMonedasX, y(i), TextoValor(Monedas[i].valor), TextoEntero(Monedas[i].cantidad),
             TextoEntero(Monedas[i].monto));
    // Tracks the rows needed by the longer side, totals included. With 6 notes and 8 coins the
    // notes take 7 and the coins 9, plus one for the grand total, so 10; with 12 notes and 2 coins
    // the notes decide with 13.
    size_t filas = 0;
    if (!Billetes.empty()) {
        total(kBilletesX, y(Billetes.size()), QStringLiteral("Total:"), TotalBilletes(), true);
        filas = Billetes.size() + 1;
    }
    if (!Monedas.empty()) {
        total(kMonedasX, y(Monedas.size()), QStringLiteral("Total:"), TotalMonedas(), true);
        filas = std::max(filas, Monedas.size() + 1);
    }
    if (!Billetes.empty() || !Monedas.empty()) {
        // Placed in the coins' column one row below their total, hence two more rows than there
        // are coins. With no coins it sits in row 1, even if the notes run further down.
        total(kMonedasX, y(Monedas.size() + 1), QStringLiteral("Total Efectivo:"), TotalBilletes() + TotalMonedas(),
              false);
        filas = std::max(filas, Monedas.size() + 2);
    }
    b.Alto = y(filas) + 10;
}

void TFrmPsInfoArqueoCaja::Construir() {
    informe_.Titulo = NombreInforme;
    informe_.Datos = &CdsArqueo;
    // Title and page header: store, Nit, the report's name, the page label.
    reportes::PonerMarcoInforme(informe_, parametros_.empresa, QStringLiteral("Nit: ") + parametros_.nit, NombreInforme,
                                parametros_.empresa, kAnchoInforme);
    // Set after the frame above has filled the page header, so the parameter has the last word on
    // whether it prints.
    informe_.EncabezadoPagina.Habilitada = parametros_.imprimirTitulos;

    // The shift's data on every page, three columns of label and value.
    TBandaInforme& c = informe_.EncabezadoColumnas;
    // Three rows with 4 units above and 4 below; the rows start at 4 for that reason.
    c.Alto = 3 * kRenglonInforme + 8;
    const std::pair<const char*, QString> datos[3][3] = {
        {{"CAJERO:", Turno.cajero}, {"HORA INICIAL:", Turno.horaInicial}, {"N° SUSPENSION:", Turno.suspensiones}},
        {{"CAJA:", Turno.caja}, {"HORA FINAL:", Turno.horaFinal}, {"TIEMPO TRABAJO:", Turno.tiempoTrabajo}},
        {{"TURNO:", Turno.turno}, {"ESTADO:", Turno.estado}, {"TIEMPO SUSPENDIDO:", Turno.tiempoSuspendido}}};
    // Start, label width and value width of the three columns. They fit without touching: the
    // first ends at 230 before 235, the second at 450 before 455, and the third at 720.
    const double x[] = {0, 235, 455}, rotulo[] = {60, 95, 140}, valor[] = {170, 120, 125};
    for (int fila = 0; fila < 3; ++fila)
        for (int col = 0; col < 3; ++col) {
            const double y = 4 + fila * kRenglonInforme;
            c.Texto(QRectF(x[col], y, rotulo[col], kRenglonInforme), QString::fromUtf8(datos[fila][col].first),
                    kIzquierdaInforme, true);
            c.Texto(QRectF(x[col] + rotulo[col], y, valor[col], kRenglonInforme), datos[fila][col].second,
                    kIzquierdaInforme);
        }
    TBandaInforme denominaciones;
    ConstruirDenominaciones(denominaciones);
    // Added before the column titles, so the titles stay next to the lines they head.
    c.Hijas.push_back(std::move(denominaciones));
    TBandaInforme titulos;
    titulos.Alto = 2 * kRenglonInforme + 6;
    for (int i = 0; i < 9; ++i) {
        const auto alineacion = i == 0 ? kIzquierdaInforme : kDerechaInforme;
        titulos.Texto(Columna(i, 2), QString::fromUtf8(kTitulos[i].first), alineacion, true);
        // Titles that fit on one line have an empty second part and get no second text.
        if (*kTitulos[i].second)
            titulos.Texto(Columna(i, 2 + kRenglonInforme), QString::fromUtf8(kTitulos[i].second), alineacion, true);
    }
    titulos.Linea(0, 2 * kRenglonInforme + 4, kAnchoInforme);
    c.Hijas.push_back(std::move(titulos));

    // One line per payment means; "En Caja", "Arqueo" and "Diferencia" red
    // when the audit differs from what the till should hold.
    TBandaInforme& d = informe_.Detalle;
    d.Alto = kRenglonInforme;
    d.Valor(
        Columna(0), [this] { return CdsArqueo.FieldByName(QStringLiteral("Nombre")).AsString(); }, kIzquierdaInforme);
    for (int i = 0; i < 8; ++i)
        d.Valor(Columna(i + 1), [this, campo = kMontos[i]] {
            return FormatearImporte(CdsArqueo.FieldByName(QString::fromLatin1(campo)).AsCurrency());
        });
    // Position within the band's elements: the name is element 0, so "En Caja" is 1 + 5 = 6 and
    // the red ones are 6, 7 and 8. An element added before them would shift this.
    const size_t primerRojo = 1 + kPrimerRojo;
    // Runs for the current row and sets black as well as red: the same elements serve the next
    // row, so a colour left over from a line that differs would otherwise carry on.
    d.AntesDeImprimir = [this, primerRojo](TBandaInforme& b) {
        const bool rojo = Difieren(CdsArqueo.FieldByName(QStringLiteral("Arqueo")).AsCurrency(),
                                   CdsArqueo.FieldByName(QStringLiteral("Totales")).AsCurrency());
        for (size_t i = primerRojo; i < b.Elementos.size(); ++i)
            b.Elementos[i].color = rojo ? Qt::red : Qt::black;
    };

    // The sums, the last three red when the totals differ.
    TBandaInforme& s = informe_.Resumen;
    s.Alto = kRenglonInforme + 6;
    // Becomes element 0 of this band, ahead of the sums, which the colouring below counts on.
    s.Linea(kAnchoNombre, 2, kAnchoInforme - kAnchoNombre);
    for (int i = 0; i < 8; ++i)
        s.Valor(
            Columna(i + 1, 4),
            [this, campo = kMontos[i]] {
                // Taken from the two sums instead of adding up the calculated column. Lines of
                // 95,000 against 100,000 and 50,000 against 45,000 total 145,000 on both sides, so
                // the difference is 0 and stays black although both lines are red.
                if (QLatin1String(campo) == u"Diferencia")
                    return FormatearImporte(Suma(CdsArqueo, QStringLiteral("Arqueo")) -
                                            Suma(CdsArqueo, QStringLiteral("Totales")));
                return FormatearImporte(Suma(CdsArqueo, QString::fromLatin1(campo)));
            },
            kDerechaInforme, true);
    s.AntesDeImprimir = [this](TBandaInforme& b) {
        const bool rojo =
            Difieren(Suma(CdsArqueo, QStringLiteral("Arqueo")), Suma(CdsArqueo, QStringLiteral("Totales")));
        // The rule, then the eight sums.
        for (size_t i = 1 + kPrimerRojo; i < b.Elementos.size(); ++i)
            b.Elementos[i].color = rojo ? Qt::red : Qt::black;
    };
    // The moment is turned into text while the report is built, so a later print still shows when
    // it was prepared.
    TBandaInforme elaboracion;
    elaboracion.Alto = kRenglonInforme + 10;
    elaboracion.Texto(QRectF(0, 8, kAnchoInforme, kRenglonInforme),
                      QStringLiteral("Fecha de elaboración : ") +
                          FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss AM/PM"), plataforma::Ahora()),
                      kIzquierdaInforme);
    s.Hijas.push_back(std::move(elaboracion));
}
