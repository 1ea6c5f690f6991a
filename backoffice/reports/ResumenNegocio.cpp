/*
 * Reads one store's business figures for a date range into client data sets and five cheque sums,
 * then turns them into captioned texts and a printed layout. Consultar runs the queries in the
 * caller's transaction and sets the display masks; Cifras and ArmarInforme mostly hand out
 * closures that look the values up when called. Those closures point into the object, so it must
 * outlive the figure lists and the report. The flag leido_ and the parameters in ultimo_ tie the
 * parts together: they decide whether a run is repeated, which range the cheque sums use and
 * whether those sums are shown.
 */
#include "backoffice/reports/ResumenNegocio.h"

#include "common/Formatos.h"
#include "printing/InformeBandas.h"

#include <cmath>

namespace {

// The sales figures of the store's invoices of the range.
const char kSqlResumenVentas[] = R"(SELECT S.VR_TOTAL, S.VR_DESCUENTO, S.VR_TOTAL - S.VR_DESCUENTO AS BASE, S.VR_IVA,
  S.VR_CONSUMO, S.VR_TOTAL - S.VR_DESCUENTO + S.VR_IVA + S.VR_CONSUMO AS VR_NETO, S.VR_DONACIONES,
  CAST(0 AS DOUBLE PRECISION) AS VR_ABONOS,
  S.VR_TOTAL - S.VR_DESCUENTO + S.VR_IVA + S.VR_CONSUMO + S.VR_DONACIONES AS TOTAL_PAGADO
FROM (SELECT CAST(COALESCE(SUM(M.TOTAL_BRUTO), 0) AS DOUBLE PRECISION) AS VR_TOTAL,
        CAST(COALESCE(SUM(M.TOTAL_DESCUENTO), 0) + COALESCE(SUM(M.DTO_TOTAL_ADICIONAL), 0)
             + COALESCE(SUM(M.DTO_TOTAL), 0) AS DOUBLE PRECISION) AS VR_DESCUENTO,
        CAST(COALESCE(SUM(M.TOTAL_IVA), 0) AS DOUBLE PRECISION) AS VR_IVA,
        CAST(COALESCE(SUM(M.TOTAL_CONSUMO), 0) AS DOUBLE PRECISION) AS VR_CONSUMO,
        CAST(COALESCE(SUM(M.TOTAL_DONACION), 0) AS DOUBLE PRECISION) AS VR_DONACIONES
      FROM MOVIMIENTOM M
      WHERE M.ALMACEN = :ALMACEN AND M.FECHA >= :FECHA_INICIAL AND M.FECHA < :FECHA_FINAL) S)";

// The VAT bases of the store's invoices of the range by rate (an invoice
// joins its bases on store, number and type).
const char kSqlTarifasIva[] = R"(SELECT B.TARIFA, SUM(B.BASE) AS BASE, SUM(B.VALOR) AS VALOR
FROM MOVIMIENTO_BASES B
JOIN MOVIMIENTOM M ON M.ALMACEN = B.ALMACEN AND M.NUMERO_FACTURA = B.NUMERO_FACTURA
  AND M.TIPO_FACTURA = B.TIPO_FACTURA
WHERE M.ALMACEN = :ALMACEN AND M.FECHA >= :FECHA_INICIAL AND M.FECHA < :FECHA_FINAL
GROUP BY B.TARIFA ORDER BY B.TARIFA)";

// Deposit dates carry the hour the payment was taken: a day ends at the
// next midnight.
const QString kDentro = QStringLiteral("M.FECHA_CONSIGNACION >= :DESDE AND M.FECHA_CONSIGNACION < :HASTA");
// Names :HASTA alone, as the next condition names :DESDE alone; SumaCheques binds whichever is
// present. The three conditions do not overlap, and a cheque with a null deposit date meets none
// of them.
const QString kDespues = QStringLiteral("M.FECHA_CONSIGNACION >= :HASTA");
const QString kAntes = QStringLiteral("M.FECHA_CONSIGNACION < :DESDE");

}  // namespace

QString NombreTarifa(double tarifa) {
    // Truncation puts fractional rates below one in this group too: 0.5 gives the exempt text,
    // while 19 gives "19 %".
    if (std::trunc(tarifa) == 0)
        return QStringLiteral("Excentos y excluidos");
    return FloatToStr(tarifa) + QStringLiteral(" %");
}

TResumenNegocio::TResumenNegocio() {
    // Fills the calculated column NombreTarifa from TARIFA. The column exists only because
    // Consultar asks for it when it reads the VAT rates, so the name must stay the same in both
    // places.
    qryTarifasIva.OnCalcFields = [](datos::TDataSet& ds) {
        ds.FieldByName(QStringLiteral("NombreTarifa"))
            .SetAsString(NombreTarifa(ds.FieldByName(QStringLiteral("TARIFA")).AsFloat()));
    };
}

// Appends condicion to the SQL text as it stands, so it must be one of the constant conditions
// above, with no parameters beyond :DESDE and :HASTA. Store and dates come from ultimo_, which
// Consultar therefore sets before calling.
double TResumenNegocio::SumaCheques(fb::Transaction& tr, const QString& condicion, const QString& estado) const {
    fb::Query q(
        tr.DB(), tr,
        QStringLiteral("SELECT COALESCE(SUM(M.VALOR), 0) FROM MOVIMIENTO_MODPAGOS M "
                       "WHERE M.MODALIDAD_PAGO = 4 AND M.ALMACEN = :ALMACEN AND M.ESTADO_CHEQUE = :ESTADO AND ") +
            condicion);
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(ultimo_.almacen);
    q.ParamByName(QStringLiteral("ESTADO")).SetString(estado);
    // A condition may name just one of the two bounds, so each is looked for before it is set.
    if (q.HasParam(QStringLiteral("DESDE")))
        q.ParamByName(QStringLiteral("DESDE")).SetDateTime(InicioDia(ultimo_.desde));
    if (q.HasParam(QStringLiteral("HASTA")))
        q.ParamByName(QStringLiteral("HASTA")).SetDateTime(FinDia(ultimo_.hasta));
    q.ExecQuery();
    // An aggregate without GROUP BY returns one row, and COALESCE turns the null sum of no cheques
    // into 0.
    const double suma = q.Eof() ? 0 : q.FieldAt(0).AsDouble();
    q.Close();
    return suma;
}

bool TResumenNegocio::Consultar(fb::Transaction& tr, const TParametrosResumen& p,
                                const std::function<void(int paso)>& progreso) {
    // Equal parameters are skipped only after a complete run; after Cerrar or a failed run leido_
    // is false and the same parameters are read again.
    if (leido_ && p == ultimo_)
        return false;
    // Lowered before the first query: if one of them throws, the flag stays down, the cheque
    // figures stay blank and the next call starts over.
    leido_ = false;
    ultimo_ = p;
    int paso = 0;
    // Called seven times below, matching kPasos; inventory and stock limits share the first step.
    // An empty std::function would throw if called, hence the test.
    const auto avanzar = [&] {
        if (progreso)
            progreso(++paso);
    };
    // Runs one statement into ds. With conHoras the dates become day-bound timestamps, for SQL
    // that compares FECHA with a half-open range; without it the stored procedures get the plain
    // dates.
    const auto leer = [&](datos::TClientDataSet& ds, const QString& sql, bool conHoras,
                          const std::vector<TCampoCalculado>& calculados = {}) {
        fb::Query q(tr.DB(), tr, sql);
        // Not every statement names the store or the start date, so these two are optional. The
        // end date is set without a test, so a statement passed to leer must contain :FECHA_FINAL.
        if (q.HasParam(QStringLiteral("ALMACEN")))
            q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(p.almacen);
        if (q.HasParam(QStringLiteral("FECHA_INICIAL"))) {
            if (conHoras)
                q.ParamByName(QStringLiteral("FECHA_INICIAL")).SetDateTime(InicioDia(p.desde));
            else
                q.ParamByName(QStringLiteral("FECHA_INICIAL")).SetDate(p.desde);
        }
        // The timestamp is the exclusive end used with "<". For a range ending on 31 March it is 1
        // April at midnight, so an invoice of 31 March at 18:00 still counts; a procedure receives
        // 31 March itself.
        if (conHoras)
            q.ParamByName(QStringLiteral("FECHA_FINAL")).SetDateTime(FinDia(p.hasta));
        else
            q.ParamByName(QStringLiteral("FECHA_FINAL")).SetDate(p.hasta);
        LeerConsulta(q, ds, calculados);
    };

    leer(qryInventario,
         QStringLiteral("select costo_anterior,valor_compras,cto_ventas,dev_ventas,ajuste_inv,saldo "
                        "from CONSULTA_INVENTARIO_RESUMEN(:ALMACEN, :FECHA_INICIAL, :FECHA_FINAL)"),
         false);
    leer(qryTopesInventario, QStringLiteral("select * from valores_topes_inventario(:FECHA_FINAL)"), false);
    avanzar();
    leer(qryInfoClientes, QStringLiteral("select * from RESUMEN_CLIENTES(:ALMACEN, :FECHA_FINAL, 1) Order by Edad"),
         false);
    avanzar();
    leer(qryInfoProveedores, QStringLiteral("select * from RESUMEN_PROVEEDORES(:ALMACEN, :FECHA_FINAL) Order By Edad"),
         false);
    avanzar();
    // The three "C" sums split the undeposited state by date. For a range of 1 to 31 March, a "C"
    // cheque dated 5 April goes to futurosVencimientos and one dated 27 February to
    // fechasVencidas. States "S" and "I" are summed within the range only.
    Cheques.porConsignar = SumaCheques(tr, kDentro, QStringLiteral("C"));
    Cheques.futurosVencimientos = SumaCheques(tr, kDespues, QStringLiteral("C"));
    Cheques.fechasVencidas = SumaCheques(tr, kAntes, QStringLiteral("C"));
    Cheques.consignados = SumaCheques(tr, kDentro, QStringLiteral("S"));
    Cheques.conDificultades = SumaCheques(tr, kDentro, QStringLiteral("I"));
    avanzar();
    leer(qryModalidadPago,
         QStringLiteral("select c.modalidad, c.valorneto, c.porcentaje "
                        "from CONSULTARESUMEN(:ALMACEN, :FECHA_INICIAL, :FECHA_FINAL) c"),
         false);
    avanzar();
    leer(qryResumenVentas, QLatin1String(kSqlResumenVentas), true);
    avanzar();
    // The extra column is a 40-character text that the handler set in the constructor computes row
    // by row; the printed table shows it in place of the bare rate.
    leer(qryTarifasIva, QLatin1String(kSqlTarifasIva), true, {{QStringLiteral("NombreTarifa"), datos::ftString, 40}});
    avanzar();
    // The masks decide what DisplayText returns, which is what both the figure texts and the
    // printed tables use. They are set after the reads, once the data sets have their columns.
    AplicarMascara(qryModalidadPago, {QStringLiteral("VALORNETO")}, QStringLiteral(",0"));
    AplicarMascara(qryModalidadPago, {QStringLiteral("PORCENTAJE")}, QStringLiteral(",0.00 %"));
    AplicarMascara(qryTarifasIva, {QStringLiteral("BASE"), QStringLiteral("VALOR")}, QStringLiteral(",0"));
    const QStringList valores = {QStringLiteral("VALOR_VENCIDO"), QStringLiteral("VALOR_POR_VENCER")};
    const QStringList porcentajes = {
        QStringLiteral("PORCENTAJE_SOBRE_VENCIDO"), QStringLiteral("PORCENTAJE_VENCIDO_TOTAL"),
        QStringLiteral("PORCENTAJE_SOBRE_POR_VENCER"), QStringLiteral("PORCENTAJE_POR_VENCER_TOTAL")};
    // The part after the semicolon formats negative amounts, here with a leading minus. Customers
    // are shown in whole units and suppliers with two decimals.
    AplicarMascara(qryInfoClientes, valores, QStringLiteral(",0;-,0"));
    AplicarMascara(qryInfoProveedores, valores, QStringLiteral(",0.00;-,0.00"));
    for (datos::TClientDataSet* ds : {&qryInfoClientes, &qryInfoProveedores})
        AplicarMascara(*ds, porcentajes, QStringLiteral(",0.00;-,0.00"));
    AplicarMascara(qryTopesInventario,
                   {QStringLiteral("VR_INV_TOPE_MAXIMO"), QStringLiteral("VR_INV_TOPE_MINIMO"),
                    QStringLiteral("VR_REPOSICION_INV"), QStringLiteral("VR_INV_PRECIO_VENTA"),
                    QStringLiteral("VR_INV_COSTO"), QStringLiteral("DIFERENCIA_VALORES")},
                   QStringLiteral(",0"));
    // Raised last, when the reads and masks have gone through, so true means a complete set of
    // figures. The counter likewise leaves out skipped and failed runs.
    leido_ = true;
    ++lecturas_;
    return true;
}

// Empties the data sets but leaves Cheques and ultimo_ as they were. Lowering the flag is what
// blanks the cheque texts and makes the next Consultar read again, even for the same parameters.
void TResumenNegocio::Cerrar() {
    for (datos::TClientDataSet* ds : {&qryModalidadPago, &qryResumenVentas, &qryTarifasIva, &qryInventario,
                                      &qryTopesInventario, &qryInfoClientes, &qryInfoProveedores})
        VaciarConsulta(*ds);
    leido_ = false;
}

QString TResumenNegocio::TextoCheque(double valor) { return FormatFloat(QStringLiteral(",0"), valor); }

// Builds the captions at once but leaves the values to closures, so a list made before a run shows
// that run's values afterwards. The closures refer to this object's members and must not be called
// after it is gone.
std::vector<TCifraResumen> TResumenNegocio::Cifras(TSeccionResumen seccion) {
    // A field of the first row of a one-row data set, as its mask shows it.
    const auto campo = [](datos::TClientDataSet& ds, const char* nombre) {
        // Keeps the bare pointer nombre, which works because the callers below pass string
        // literals, and a reference to the member data set.
        return [&ds, nombre]() -> QString {
            // A closed or empty data set gives an empty text, so nothing is shown before the first
            // run or after Cerrar.
            if (!ds.Active() || ds.IsEmpty())
                return {};
            // Moves the data set's cursor to the first row as a side effect, which does no harm to
            // sets of a single row.
            ds.First();
            return ds.FieldByName(QLatin1String(nombre)).DisplayText();
        };
    };
    // Picks the sum through a pointer to member. The flag is checked because the sums start at 0
    // and outlive Cerrar; without it a "0" or an old amount would show where no data is loaded.
    const auto cheque = [this](double TChequesResumen::*suma) {
        return [this, suma]() -> QString { return leido_ ? TextoCheque(Cheques.*suma) : QString(); };
    };
    const auto cifra = [](const char* etiqueta, const char* nombre, std::function<QString()> texto,
                          bool enPantalla = true) {
        return TCifraResumen{QString::fromUtf8(etiqueta), QLatin1String(nombre), std::move(texto), enPantalla};
    };
    switch (seccion) {
    // The query has already done the arithmetic. With 1,000,000 sold, 100,000 discount, 171,000
    // VAT and no consumption tax, the base is 900,000 and the net 1,071,000; donations of 5,000
    // make the total paid 1,076,000. VR_ABONOS is a constant 0 in the SQL.
    case TSeccionResumen::Ventas:
        return {cifra("Monto vendido (+):", "LblVrTotal", campo(qryResumenVentas, "VR_TOTAL")),
                cifra("Descuentos (-):", "LblVrDescuento", campo(qryResumenVentas, "VR_DESCUENTO")),
                cifra("Base:", "LblBase", campo(qryResumenVentas, "BASE")),
                cifra("IVA(+):", "LblVrIva", campo(qryResumenVentas, "VR_IVA")),
                cifra("Impuesto al consumo(+):", "LblVrConsumo", campo(qryResumenVentas, "VR_CONSUMO")),
                cifra("Neto facturado:", "LblVrNeto", campo(qryResumenVentas, "VR_NETO")),
                cifra("Donaciones (+):", "LblVrDonaciones", campo(qryResumenVentas, "VR_DONACIONES"), false),
                cifra("Abonos (+):", "LblVrAbonos", campo(qryResumenVentas, "VR_ABONOS"), false),
                cifra("Total pagado:", "LblTotalPagado", campo(qryResumenVentas, "TOTAL_PAGADO"), false)};
    // The signs in the captions are text only: SALDO comes from the procedure and is not added up
    // here.
    case TSeccionResumen::Inventario:
        return {
            cifra("Valor del inventario un día antes (+):", "LblCostoAnterior", campo(qryInventario, "COSTO_ANTERIOR")),
            cifra("Valor de compras en este periodo (+):", "LblValorCompras", campo(qryInventario, "VALOR_COMPRAS")),
            cifra(" Valor costo ventas (-):", "LblCtoVentas", campo(qryInventario, "CTO_VENTAS")),
            cifra("Devoluciones ventas (+):", "LblDevVentas", campo(qryInventario, "DEV_VENTAS")),
            cifra("Variación por ajustes de inventario (+):", "LblAjusteInv", campo(qryInventario, "AJUSTE_INV")),
            cifra("Saldo de inventario:", "LblSaldo", campo(qryInventario, "SALDO"))};
    case TSeccionResumen::Topes:
        return {cifra("Valor del inventario sobre punto máximo:", "LblTopeMaximo",
                      campo(qryTopesInventario, "VR_INV_TOPE_MAXIMO"), false),
                cifra("Valor del inventario bajo punto mínimo:", "LblTopeMinimo",
                      campo(qryTopesInventario, "VR_INV_TOPE_MINIMO"), false),
                cifra("Costo estimado de reposición de inventario:", "LblReposicion",
                      campo(qryTopesInventario, "VR_REPOSICION_INV"), false),
                cifra("Valor del inventario a precio de venta:", "LblPrecioVenta",
                      campo(qryTopesInventario, "VR_INV_PRECIO_VENTA"), false),
                cifra("Valor del inventario al costo:", "LblCosto", campo(qryTopesInventario, "VR_INV_COSTO"), false),
                cifra("Diferencia:", "LblDiferencia", campo(qryTopesInventario, "DIFERENCIA_VALORES"), false)};
    case TSeccionResumen::Cheques:
        return {cifra("Cheques por consignar:", "vValorChequesPorConsignar", cheque(&TChequesResumen::porConsignar)),
                cifra("Cheques en caja (Futuros vencimientos):", "vValorChequesFV",
                      cheque(&TChequesResumen::futurosVencimientos)),
                cifra("Cheques en caja (Fechas vencidas):", "vValorChequesFechasV",
                      cheque(&TChequesResumen::fechasVencidas)),
                cifra("Cheques consignados:", "vValorChequesConsignados", cheque(&TChequesResumen::consignados)),
                cifra("Cheques con dificultades:", "vValorChequesConDificultad",
                      cheque(&TChequesResumen::conDificultades))};
    }
    // Reached only for a value outside the enumeration; the caller then gets no figures.
    return {};
}

namespace {

// Report units (1/96 inch) across a letter page inside the margins.
constexpr double kAncho = 740;
constexpr double kFila = 16;

// The sum of a column over the rows (the report's footers, once the rows are printed).
double Suma(datos::TDataSet& ds, const QString& campo) {
    // Leaves the cursor past the last row, so a call while the rows are still being printed would
    // lose the place. A closed data set sums to 0.
    double suma = 0;
    if (ds.Active())
        for (ds.First(); !ds.Eof(); ds.Next())
            suma += ds.FieldByName(campo).AsFloat();
    return suma;
}

// A section heading, then one row per figure: caption and value.
void Renglones(impresion::TBandaInforme& banda, const QString& titulo, const std::vector<TCifraResumen>& cifras) {
    // Starts at the band's present height and leaves the new height behind, so successive calls
    // stack. The sales section on an empty band puts its heading at 6 and its first row at 28, and
    // nine rows of 16 end at 172.
    double y = banda.Alto;
    if (!titulo.isEmpty()) {
        y += 6;
        banda.Texto(QRectF(0, y, kAncho, 20), titulo, Qt::AlignLeft | Qt::AlignVCenter, true, 10);
        y += 22;
    }
    for (const TCifraResumen& c : cifras) {
        banda.Texto(QRectF(20, y, 380, kFila), c.etiqueta);
        // The value goes in as a closure, so it is fetched when the band prints, unlike the fixed
        // caption beside it.
        banda.Valor(QRectF(400, y, 150, kFila), c.texto);
        y += kFila;
    }
    banda.Alto = y;
}

// Holds bare pointers for heading and field name, so both must be string literals or live as long
// as the column list.
struct TColumnaInforme {
    const char* titulo;
    const char* campo;
    double x, ancho;
    Qt::Alignment alineacion;
};

// A sub-report's column heads (below what its header holds) and its row band.
void Tabla(impresion::TSubDetalle& s, datos::TDataSet& ds, const std::vector<TColumnaInforme>& columnas) {
    // Keeps the address of the data set, which must stay alive until the report has been printed.
    s.Datos = &ds;
    // Starts below what the caller has already put in the header, so the header's height must be
    // right before the call. With a height of 6 the heads stand at 6, the rule at 22 and the
    // header ends at 24.
    const double y = s.Encabezado.Alto;
    for (const TColumnaInforme& c : columnas)
        s.Encabezado.Texto(QRectF(c.x, y, c.ancho, kFila), QString::fromUtf8(c.titulo), c.alineacion | Qt::AlignVCenter,
                           true);
    s.Encabezado.Linea(20, y + kFila, kAncho - 20);
    s.Encabezado.Alto = y + kFila + 2;
    s.Detalle.Alto = kFila;
    for (const TColumnaInforme& c : columnas) {
        // Copied into a string of its own because the closure outlives this loop and possibly the
        // column list.
        const QString campo = QLatin1String(c.campo);
        s.Detalle.Valor(
            QRectF(c.x, 0, c.ancho, kFila), [&ds, campo] { return ds.FieldByName(campo).DisplayText(); },
            c.alineacion | Qt::AlignVCenter);
    }
}

// Must stay above kEdades, which copies both values: objects at namespace scope are initialised in
// the order they are written.
const Qt::Alignment kIzq = Qt::AlignLeft, kDer = Qt::AlignRight;

// The ageing's columns: the age, then the overdue and the not yet due
// amounts with their shares.
const std::vector<TColumnaInforme> kEdades = {{"EDAD", "EDAD", 20, 110, kIzq},
                                              {"VENCIDO", "VALOR_VENCIDO", 130, 100, kDer},
                                              {"%", "PORCENTAJE_SOBRE_VENCIDO", 230, 70, kDer},
                                              {"% TOTAL", "PORCENTAJE_VENCIDO_TOTAL", 300, 80, kDer},
                                              {"NO VENCIDO", "VALOR_POR_VENCER", 390, 100, kDer},
                                              {"%", "PORCENTAJE_SOBRE_POR_VENCER", 490, 70, kDer},
                                              {"% TOTAL", "PORCENTAJE_POR_VENCER_TOTAL", 560, 80, kDer}};

}  // namespace

// Builds the bands from top to bottom. Closures and data set addresses in them refer to this
// object, so informe must be printed while it exists and still holds the data of the run.
void TResumenNegocio::ArmarInforme(impresion::TInformeBandas& informe, const TVariablesResumen& v) {
    using impresion::TBandaInforme;
    const QString rango = QStringLiteral("desde %1  hasta %2 ").arg(v.vFechaInicial, v.vFechaFinal);
    const QString titulo = QStringLiteral("RESUMEN DE NEGOCIO ") + v.vAlmacen;
    // Starting from an empty report matters because the sections below are appended; a second call
    // would otherwise add them again.
    informe = impresion::TInformeBandas();
    informe.Titulo = titulo.trimmed();
    informe.BandaTitulo.Alto = 30;
    informe.BandaTitulo.Texto(QRectF(0, 0, kAncho, 24), titulo, Qt::AlignHCenter | Qt::AlignVCenter, true, 12);

    Renglones(informe.Detalle, QStringLiteral("Ventas  ") + rango, Cifras(TSeccionResumen::Ventas));

    // A three-column sub-report whose footer sums the two amounts under a rule.
    const auto tresColumnas = [&](datos::TClientDataSet& ds, std::vector<TColumnaInforme> columnas,
                                  const QString& mascara2, const QString& mascara3, std::function<QString()> primera) {
        impresion::TSubDetalle s;
        // Set before Tabla, which reads it: the heads start 6 units down.
        s.Encabezado.Alto = 6;
        Tabla(s, ds, columnas);
        s.Pie.Alto = kFila + 4;
        s.Pie.Linea(20, 1, kAncho - 20);
        if (primera)
            s.Pie.Valor(QRectF(20, 2, 250, kFila), std::move(primera), kIzq | Qt::AlignVCenter, true);
        // Pairs the second and third columns with their masks, so the list must hold at least
        // three columns. The sums run inside the closures at print time, after the rows have been
        // walked.
        for (const auto& [c, mascara] : {std::pair{columnas[1], mascara2}, std::pair{columnas[2], mascara3}}) {
            const QString campo = QLatin1String(c.campo);
            s.Pie.Valor(
                QRectF(c.x, 2, c.ancho, kFila), [&ds, campo, mascara] { return FormatFloat(mascara, Suma(ds, campo)); },
                kDer | Qt::AlignVCenter, true);
        }
        informe.SubDetalles.push_back(std::move(s));
    };
    // The empty last argument leaves the first footer cell out. The percentages are added like
    // amounts, so shares of 60 and 40 give a footer of 100.
    tresColumnas(qryModalidadPago,
                 {{"MODALIDAD", "MODALIDAD", 20, 250, kIzq},
                  {"VALOR PAGO", "VALORNETO", 280, 130, kDer},
                  {"PORCENTAJE", "PORCENTAJE", 420, 110, kDer}},
                 QStringLiteral(",0"), QStringLiteral(",0.00 %"), {});
    tresColumnas(qryTarifasIva,
                 {{"TARIFA", "NombreTarifa", 20, 250, kIzq},
                  {"VALOR BASE", "BASE", 280, 130, kDer},
                  {"VALOR", "VALOR", 420, 110, kDer}},
                 QStringLiteral(",0"), QStringLiteral(",0"),
                 [this] { return FormatFloat(QStringLiteral("No tarifas:  ,0"), qryTarifasIva.RecordCount()); });

    // Has no data set and no rows of its own: both blocks of figures stand in its header.
    // Renglones leaves a gap only above a heading, so the one before the untitled stock limits is
    // added by hand.
    impresion::TSubDetalle inventario;
    Renglones(inventario.Encabezado, QStringLiteral("Inventario ") + rango, Cifras(TSeccionResumen::Inventario));
    inventario.Encabezado.Alto += 6;
    Renglones(inventario.Encabezado, {}, Cifras(TSeccionResumen::Topes));
    informe.SubDetalles.push_back(std::move(inventario));

    impresion::TSubDetalle clientes;
    Renglones(clientes.Encabezado, QStringLiteral("Clientes y proveedores ") + rango, {});
    clientes.Encabezado.Texto(QRectF(20, clientes.Encabezado.Alto, 300, 18), QStringLiteral("CLIENTES"),
                              kIzq | Qt::AlignVCenter, true, 9);
    // Advances past the subtitle before Tabla places the heads. The heading ends at 28 and the
    // subtitle at 46, so the heads start at 46; without this line they would print over the
    // subtitle.
    clientes.Encabezado.Alto += 18;
    Tabla(clientes, qryInfoClientes, kEdades);
    informe.SubDetalles.push_back(std::move(clientes));

    impresion::TSubDetalle proveedores;
    proveedores.Encabezado.Alto = 6;
    proveedores.Encabezado.Texto(QRectF(20, 6, 300, 18), QStringLiteral("PROVEEDORES"), kIzq | Qt::AlignVCenter, true,
                                 9);
    proveedores.Encabezado.Alto += 18;
    Tabla(proveedores, qryInfoProveedores, kEdades);
    informe.SubDetalles.push_back(std::move(proveedores));

    // The cheque rows start 10 units down in the closing band; five rows of 16 bring it to a
    // height of 90.
    informe.Resumen.Alto = 10;
    Renglones(informe.Resumen, {}, Cifras(TSeccionResumen::Cheques));

    // Date and time come from the same stored moment and are turned into text here, so printing
    // later does not change them.
    const QDateTime generado = v.generado;
    informe.PiePagina.Alto = 20;
    informe.PiePagina.Texto(QRectF(0, 2, kAncho, kFila), QStringLiteral("Informe generado: ") +
                                                             FechaACadena(generado.date()) + u',' +
                                                             HoraACadena(generado.time()) + u' ');
}
