/*
 * Fills the data sets of the payment mode query: payment lines, whole invoices, and totals by
 * entity, card, till, shift, customer type and payment mode. EjecutarConsultas stores the
 * parameters and runs the statements in a fixed order, since the entity analyses need the store
 * and total that the analysis procedure returns first. Each statement goes through Leer, which
 * binds its parameters by name and loads it with LeerConsulta. Calculated fields turn codes into
 * labels and amounts into percentages of totals kept in the object, so a total must be set before
 * its percentages are worked out. The invoice summary is left empty by the main run and read by
 * AbrirResumen with the same stored parameters.
 */
#include "backoffice/reports/ConsultaModalidadPago.h"

#include "backoffice/shifts/ArqueoTurnos.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"

#include <QRegularExpression>

#include <map>

namespace {

// The payment breakdown of PAGOS_FACTURA, beside the invoice's own columns.
const QStringList kPagosFactura = {QStringLiteral("EFECTIVO"),  QStringLiteral("TDEBITO"), QStringLiteral("TCREDITO"),
                                   QStringLiteral("CHEQUE"),    QStringLiteral("BONOS"),   QStringLiteral("CREDITO"),
                                   QStringLiteral("ANTICIPOS"), QStringLiteral("VALES")};

// The payment lines of the invoices (an invoice joins its payments on store,
// number and type), with their entity and the invoice's customer.
const char kSqlDetalle[] = R"(SELECT M.ALMACEN, A.DESCRIPCION AS NOMBRE_ALMACEN, M.NUMERO_FACTURA AS FACTURA, M.FECHA,
  P.MODALIDAD_PAGO, MP.DESCRIPCION AS MODALIDAD, P.ENTIDAD, E.DESCRIPCION AS OPERADOR,
  M.CLIENTE, COALESCE(C.NOMBRES, '') || '  ' || COALESCE(C.APELLIDOS, '') AS NOMBRE_CLIENTE,
  P.TITULAR, P.TELEFONO, P.NUMERO_AUTORIZACION, P.NUMERO, P.AUTORIZADOPOR,
  COALESCE(U.NOMBRES, '') || ' ' || COALESCE(U.APELLIDOS, '') AS AUTORIZADO,
  P.FECHA_CONSIGNACION, P.VALOR, E.TIPO, E.CLASE_TARJETA, E.TIPO_TARJETA
FROM MOVIMIENTOM M
JOIN MOVIMIENTO_MODPAGOS P ON P.ALMACEN = M.ALMACEN AND P.NUMERO_FACTURA = M.NUMERO_FACTURA
  AND P.TIPO_FACTURA = M.TIPO_FACTURA
LEFT JOIN ALMACEN A ON A.CODIGO = M.ALMACEN
LEFT JOIN MODALIDAD_PAGO MP ON MP.CODIGO = P.MODALIDAD_PAGO
LEFT JOIN ENTIDAD E ON E.CODIGO = P.ENTIDAD
LEFT JOIN CLIENTE C ON C.IDENTIFICACION = M.CLIENTE
LEFT JOIN USUARIO U ON U.CODIGO = P.AUTORIZADOPOR
%1 AND M.FECHA >= :pFechaInicio AND M.FECHA < :pFechaFinal
ORDER BY M.ALMACEN, M.FECHA, M.NUMERO_FACTURA, P.ITEM)";

// %1 takes the invoice columns of ColumnasFactura and %2 the store condition. The left join on 1 =
// 1 calls PAGOS_FACTURA once per invoice and keeps the invoice when the procedure returns no row.
// Store, till, shift and user are inner joins, so an invoice must have all four to appear;
// customer, seller, foundation and co-debtor may be absent.
const char kSqlGlobal[] = R"(SELECT %1,
  PF.EFECTIVO, PF.TDEBITO, PF.TCREDITO, PF.CHEQUE, PF.BONOS, PF.CREDITO, PF.ANTICIPOS, PF.VALES,
  A.DESCRIPCION AS NOMBRE_ALMACEN, CJ.DESCRIPCION AS NOMBRE_CAJA, T.NOMBRE AS NOMBRE_TURNO,
  U.USUARIO AS LOGIN_USUARIO,
  IIF(C.APELLIDOS IS NULL, C.NOMBRES, C.NOMBRES || ' ' || C.APELLIDOS) AS NOMBRE_CLIENTE,
  C.TIPO_CLIENTE, C.IDENTIFICACION AS ID_CLIENTE, C.CAMPOLIBRE1, C.CAMPOLIBRE2, C.DESCUENTO_BONO,
  C.DESCUENTO_BONO_APARTIR,
  COALESCE(V.NOMBRES, '') || ' ' || COALESCE(V.APELLIDOS, '') AS NOMBRE_VENDEDOR,
  F.DESCRIPCION AS NOMBRE_FUNDACION,
  IIF(CD.APELLIDOS IS NULL, CD.NOMBRES, CD.NOMBRES || ' ' || CD.APELLIDOS) AS NOMBRE_CODEUDOR
FROM MOVIMIENTOM M
LEFT JOIN PAGOS_FACTURA(M.ALMACEN, M.NUMERO_FACTURA, M.TIPO_FACTURA) PF ON 1 = 1
JOIN ALMACEN A ON A.CODIGO = M.ALMACEN
JOIN CAJA CJ ON CJ.CODIGO = M.CAJA
JOIN TURNO T ON T.CODIGO = M.TURNO
JOIN USUARIO U ON U.CODIGO = M.USUARIO
LEFT JOIN CLIENTE C ON C.IDENTIFICACION = M.CLIENTE
LEFT JOIN USUARIO V ON V.CODIGO = M.VENDEDOR
LEFT JOIN FUNDACION F ON F.CODIGO = M.FUNDACION
LEFT JOIN CARTERAM CR ON CR.CAM_TIPO_FACTURA = M.TIPO_FACTURA AND CR.CAM_NUMERO_FACTURA = M.NUMERO_FACTURA
LEFT JOIN CLIENTE CD ON CD.IDENTIFICACION = CR.CAM_CODEUDOR1
%2 AND M.FECHA >= :FechaInicio AND M.FECHA < :FechaFinal
ORDER BY M.ALMACEN, M.FECHA, M.NUMERO_FACTURA)";

const char kSqlResumen[] = "select * from con_resumen_facturas(:pFechaInicial,:pFechaFinal,:pAlmacen)";
// Its COD_ALMACEN and TOTAL feed the three entity analyses that run after it.
const char kSqlAnalisis[] = "select * from  modalidad_pago_entre_fechas(:pFechaIni,:pFechaFin,:pAlmacen)";

// The payments of the first store's invoices, for the entity analyses.
const char kDesdePagos[] = R"( FROM MOVIMIENTOM M
JOIN MOVIMIENTO_MODPAGOS P ON P.ALMACEN = M.ALMACEN AND P.NUMERO_FACTURA = M.NUMERO_FACTURA
  AND P.TIPO_FACTURA = M.TIPO_FACTURA
LEFT JOIN ENTIDAD E ON E.CODIGO = P.ENTIDAD
WHERE M.ALMACEN = :pAlmacen AND M.FECHA >= :pFechaIni AND M.FECHA < :pFechaFin )";

// The left join to ENTIDAD in the shared text gathers payments without an entity in a group of
// null type, so they still count in the shares. The shared text ends in a space so that GROUP BY
// can follow it directly.
const QString kSqlAnalisisTipo = QStringLiteral("SELECT E.TIPO, SUM(P.VALOR) AS VALOR") + QLatin1String(kDesdePagos) +
                                 QStringLiteral("GROUP BY E.TIPO ORDER BY E.TIPO");
// The same payments one level finer: the rows of one E.TIPO add up to that type's row in
// kSqlAnalisisTipo.
const QString kSqlAnalisisEntidad =
    QStringLiteral("SELECT E.TIPO, E.CODIGO, E.DESCRIPCION, SUM(P.VALOR) AS VALOR") + QLatin1String(kDesdePagos) +
    QStringLiteral("GROUP BY E.TIPO, E.CODIGO, E.DESCRIPCION ORDER BY E.TIPO, E.CODIGO");
const QString kSqlAnalisisClaseTarjeta = QStringLiteral("SELECT E.TIPO_TARJETA, SUM(P.VALOR) AS VALOR") +
                                         QLatin1String(kDesdePagos) +
                                         QStringLiteral("GROUP BY E.TIPO_TARJETA ORDER BY E.TIPO_TARJETA");

// NETO must stay the fifth sum: the till and shift statements put two columns before these and
// sort by position 7, which is NETO.
const char kSumasVenta[] =
    "SUM(M.TOTAL_BRUTO) AS BRUTO, SUM(M.TOTAL_DESCUENTO) AS DESCUENTO, SUM(M.TOTAL_IVA) AS IVA, "
    "SUM(M.TOTAL_CONSUMO) AS CONSUMO, SUM(M.TOTAL_NETO) AS NETO, SUM(M.TOTAL_DONACION) AS DONACION";
// The end date is exclusive, so it has to be bound to the midnight after the last day, as Enlazar
// does for plain statements.
const char kFiltroVenta[] = " WHERE M.ALMACEN = :Almacen AND M.FECHA >= :FechaInicio AND M.FECHA < :FechaFinal ";

// Sorted by net sales from lowest to highest, with the till code deciding between equal amounts.
const QString kSqlCajas = QStringLiteral("SELECT M.CAJA, CJ.DESCRIPCION, ") + QLatin1String(kSumasVenta) +
                          QStringLiteral(" FROM MOVIMIENTOM M LEFT JOIN CAJA CJ ON CJ.CODIGO = M.CAJA") +
                          QLatin1String(kFiltroVenta) + QStringLiteral("GROUP BY M.CAJA, CJ.DESCRIPCION ORDER BY 7, 1");
const QString kSqlTurno = QStringLiteral("SELECT M.TURNO, T.NOMBRE, ") + QLatin1String(kSumasVenta) +
                          QStringLiteral(" FROM MOVIMIENTOM M LEFT JOIN TURNO T ON T.CODIGO = M.TURNO") +
                          QLatin1String(kFiltroVenta) + QStringLiteral("GROUP BY M.TURNO, T.NOMBRE ORDER BY 7, 1");
// COALESCE puts customers of null type and invoices without a customer into the same group as the
// empty type, which TipoCliente then labels "Mostrador".
const QString kSqlClientes = QStringLiteral(
    "SELECT COALESCE(C.TIPO_CLIENTE, '') AS TIPO_CLIENTE, SUM(M.TOTAL_NETO) AS NETO FROM MOVIMIENTOM M "
    "LEFT JOIN CLIENTE C ON C.IDENTIFICACION = M.CLIENTE "
    "WHERE M.ALMACEN = :pAlmacen AND M.FECHA >= :pFechaInicio AND M.FECHA < :pFechaFinal "
    "GROUP BY 1 ORDER BY 2, 1");
// Adds up payment lines, not invoices: an invoice paid half in cash and half by card adds to two
// rows.
const QString kSqlResumenGrafico = QStringLiteral(
    "SELECT P.MODALIDAD_PAGO AS CODIGO, MP.DESCRIPCION, SUM(P.VALOR) AS VALOR FROM MOVIMIENTOM M "
    "JOIN MOVIMIENTO_MODPAGOS P ON P.ALMACEN = M.ALMACEN AND P.NUMERO_FACTURA = M.NUMERO_FACTURA "
    "AND P.TIPO_FACTURA = M.TIPO_FACTURA "
    "LEFT JOIN MODALIDAD_PAGO MP ON MP.CODIGO = P.MODALIDAD_PAGO "
    "WHERE M.ALMACEN = :pAlmacen AND M.FECHA >= :pFechaInicial AND M.FECHA < :pFechaFinal "
    "GROUP BY P.MODALIDAD_PAGO, MP.DESCRIPCION ORDER BY P.MODALIDAD_PAGO");

void Fijar(datos::TDataSet& ds, const char* campo, const QVariant& v) {
    ds.FieldByName(QLatin1String(campo)).SetValue(v);
}

// Every parameter of a statement whose name the screen uses for a date or a
// store. A procedure takes the days themselves and reaches the end of the
// last one by itself; a plain statement the moments of InicioDia and FinDia.
void Enlazar(fb::Query& q, const TParametrosModalidadPago& p, int almacen, bool procedimiento) {
    for (const QString& n : q.ParamNames()) {
        // Parameters are recognised by part of their name, so a new statement must follow the
        // pattern: ALMACEN for the store, FIN for the end, and whatever else is taken as the start
        // date. For a range ending on 31 January a procedure gets 31 January 00:00, a plain
        // statement 1 February 00:00.
        const QString u = n.toUpper();
        if (u.contains(QLatin1String("ALMACEN")))
            q.ParamByName(n).SetInteger(almacen);
        else if (u.contains(QLatin1String("FIN")))  // pFechaFinal, pFechaFin, FechaFinal
            q.ParamByName(n).SetDateTime(procedimiento ? InicioDia(p.hasta) : FinDia(p.hasta));
        else
            q.ParamByName(n).SetDateTime(InicioDia(p.desde));
    }
}

// The invoice columns of MOVIMIENTOM as the store has them, those named
// like the payment breakdown given an "M_" alias.
QString ColumnasFactura(fb::Transaction& tr) {
    // The column list comes from Firebird's system tables, so the invoice query follows whatever
    // columns the connected database has. RDB$FIELD_POSITION keeps them in table order.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                               "WHERE RDB$RELATION_NAME = 'MOVIMIENTOM' ORDER BY RDB$FIELD_POSITION"));
    q.ExecQuery();
    // Names go into the statement unquoted, so only those valid without quotes in Firebird are
    // taken; one with lower case letters or spaces is skipped.
    static const QRegularExpression kIdentificador(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    QStringList columnas;
    for (; !q.Eof(); q.Next()) {
        const QString c = q.FieldAt(0).AsString().trimmed();
        if (!kIdentificador.match(c).hasMatch())
            continue;
        // EFECTIVO becomes "M.EFECTIVO AS M_EFECTIVO". Without the alias it would share its name
        // with the column of PAGOS_FACTURA, and LeerConsulta, which keeps the first of two equal
        // aliases, would make no field for the payment amount.
        columnas << (kPagosFactura.contains(c) ? QStringLiteral("M.%1 AS M_%1").arg(c) : QStringLiteral("M.") + c);
    }
    return columnas.join(QStringLiteral(", "));
}

}  // namespace

// The "(Vacio)" returned for other codes is also a signal: TipoEntidadAnalisis compares against
// that exact text, so both must change together.
QString NombreTipoEntidad(const QString& tipo) {
    const QString t = tipo.trimmed();
    if (t == u"B")
        return QStringLiteral("Banco");
    if (t == u"E")
        return QStringLiteral("Entidad de bonos");
    if (t == u"T")
        return QStringLiteral("Administrador de tarjetas");
    return QStringLiteral("(Vacio)");
}

QString NombreClaseTarjeta(const QString& clase) {
    const QString c = clase.trimmed();
    if (c == u"C")
        return QStringLiteral("Crédito");
    if (c == u"D")
        return QStringLiteral("Débito");
    return QStringLiteral("(Vacio)");
}

namespace {
// Each code carries two labels, the first for the payment list and the second for the analyses:
// "D" gives "Dinners" in one and "Dinners Club" in the other. A code not in the map, the empty one
// included, gives "(Vacio)" or "Otros Pagos" in the same way.
QString TarjetaDe(const QString& tipo, bool analisis) {
    static const std::map<QString, std::pair<QString, QString>> kTarjetas = {
        {QStringLiteral("V"), {QStringLiteral("VISA"), QStringLiteral("Visa")}},
        {QStringLiteral("M"), {QStringLiteral("MasterCard"), QStringLiteral("MasterCard")}},
        {QStringLiteral("D"), {QStringLiteral("Dinners"), QStringLiteral("Dinners Club")}},
        {QStringLiteral("A"), {QStringLiteral("American Express"), QStringLiteral("American Express")}},
        {QStringLiteral("C"), {QStringLiteral("Credencial"), QStringLiteral("Credencial")}},
        {QStringLiteral("E"), {QStringLiteral("Visa Electron"), QStringLiteral("Visa Electron")}},
        {QStringLiteral("T"), {QStringLiteral("Maestro"), QStringLiteral("Maestro")}}};
    const auto i = kTarjetas.find(tipo.trimmed());
    if (i == kTarjetas.end())
        return analisis ? QStringLiteral("Otros Pagos") : QStringLiteral("(Vacio)");
    return analisis ? i->second.second : i->second.first;
}
}  // namespace

QString NombreTipoTarjeta(const QString& tipo) { return TarjetaDe(tipo, false); }
QString NombreTipoTarjetaAnalisis(const QString& tipo) { return TarjetaDe(tipo, true); }

// In the analyses a payment with no known entity type is read as personal credit or cash, so the
// empty label is replaced.
QString TipoEntidadAnalisis(const QString& tipo) {
    const QString t = NombreTipoEntidad(tipo);
    return t == u"(Vacio)" ? QStringLiteral("Crédito personal y efectivo") : t;
}

// A value that does not convert to a number, or a number outside 1 to 3, ends in the last label.
QString EstadoFactura(const QVariant& estado) {
    bool ok = false;
    const int e = estado.toInt(&ok);
    if (ok && e == 1)
        return QStringLiteral("Activo");
    if (ok && e == 2)
        return QStringLiteral("En espera");
    if (ok && e == 3)
        return QStringLiteral("Anulado");
    return QStringLiteral("(Sin definir)");
}

// Codes other than F and O, the empty one included, count as counter customers, which also covers
// invoices with no customer row.
QString TipoCliente(const QString& tipo) {
    const QString t = tipo.trimmed();
    if (t == u"F")
        return QStringLiteral("Frecuente");
    if (t == u"O")
        return QStringLiteral("Ocasional");
    return QStringLiteral("Mostrador");
}

// Only the first character decides: "0" gives "No", "1" gives "Si", and an empty value stays empty
// rather than becoming a "No".
QString TextoExencionIva(const QString& valor) {
    if (valor.isEmpty())
        return {};
    return valor.startsWith(u'0') ? QStringLiteral("No") : QStringLiteral("Si");
}

// The threshold is compared with the gross amount alone, while the percentage applies to gross
// plus tax. With 100000 gross, 19000 tax, 10 percent and a threshold of 50000 the result is 11900;
// with a threshold of 120000 it is 0. A gross amount equal to the threshold does get the discount.
double DescuentoBono(double bruto, double iva, double descuento, double aPartir) {
    if (aPartir > bruto)
        return 0;
    return RedondearA(-2, (bruto + iva) * descuento / 100.0);
}

// A total of 0, as in a range without sales, gives 0 instead of a division by zero; 50 of 200
// gives 25.
double Porcentaje(double valor, double total) { return total == 0 ? 0 : valor * 100.0 / total; }

// Stores with code 0 or below are left out of the list.
std::vector<TAlmacenConsulta> CargarAlmacenes(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM ALMACEN WHERE CODIGO > 0"));
    q.ExecQuery();
    std::vector<TAlmacenConsulta> salida;
    for (; !q.Eof(); q.Next())
        salida.push_back({q.FieldByName(QStringLiteral("CODIGO")).AsInteger(),
                          q.FieldByName(QStringLiteral("DESCRIPCION")).AsString().trimmed()});
    return salida;
}

// Reads the flag of the store CodigoAlmacenTienda names, not of the stores chosen in the query. A
// missing store row counts as no.
bool ConDatosModalidadPago(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT DATOS_MODALIDAD_PAGO FROM ALMACEN WHERE CODIGO = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(CodigoAlmacenTienda(tr.DB(), tr));
    q.ExecQuery();
    return !q.Eof() && q.FieldAt(0).AsString().trimmed() == u"S";
}

// Sets up names, read-only state and calculation handlers once, before there are fields; the
// fields those handlers write are added by the first load. Several handlers hold a pointer to this
// object to read its totals, so they are valid only while it lives at the same address.
TConsultaModalidadPago::TConsultaModalidadPago() {
    const std::pair<datos::TClientDataSet*, const char*> nombres[] = {
        {&QryConDetalle, "QryConDetalle"},
        {&QryConResumen, "QryConResumen"},
        {&ibSqlAnalisis, "ibSqlAnalisis"},
        {&ibqryAnalisisTipo, "ibqryAnalisisTipo"},
        {&ibqryAnalisisEntidad, "ibqryAnalisisEntidad"},
        {&ibqryAnalisisClaseTarjeta, "ibqryAnalisisClaseTarjeta"},
        {&QryConGlobal, "QryConGlobal"},
        {&ibqryCajas, "ibqryCajas"},
        {&ibqryTurno, "ibqryTurno"},
        {&ibqClientes, "ibqClientes"},
        {&ibqryResumenGrafico, "ibqryResumenGrafico"}};
    for (const auto& [ds, nombre] : nombres) {
        ds->Name = QLatin1String(nombre);
        ds->SetReadOnly(true);
    }

    QryConDetalle.OnCalcFields = [](datos::TDataSet& ds) {
        Fijar(ds, "Nombre_tipo", NombreTipoEntidad(datos::TextoRecortado(ds, "TIPO")));
        Fijar(ds, "Nombre_clase_tarjeta", NombreClaseTarjeta(datos::TextoRecortado(ds, "CLASE_TARJETA")));
        Fijar(ds, "Nombre_tipo_tarjeta", NombreTipoTarjeta(datos::TextoRecortado(ds, "TIPO_TARJETA")));
    };
    // ESTADO, TOTAL_BRUTO and TOTAL_IVA are not written out in kSqlGlobal: they arrive through the
    // column list of ColumnasFactura, so this handler relies on MOVIMIENTOM having them.
    QryConGlobal.OnCalcFields = [](datos::TDataSet& ds) {
        Fijar(ds, "cEstado", EstadoFactura(ds.FieldByName(QStringLiteral("ESTADO")).Value()));
        Fijar(ds, "cTipoCliente", TipoCliente(datos::TextoRecortado(ds, "TIPO_CLIENTE")));
        Fijar(ds, "cDescuentoBono",
              DescuentoBono(datos::Real(ds, "TOTAL_BRUTO"), datos::Real(ds, "TOTAL_IVA"),
                            datos::Real(ds, "DESCUENTO_BONO"), datos::Real(ds, "DESCUENTO_BONO_APARTIR")));
    };
    // Shared by the type and entity analyses, which both carry a TIPO and a VALOR and take their
    // share of the same total.
    const auto entidad = [this](datos::TDataSet& ds) {
        Fijar(ds, "cTipoEntidad", TipoEntidadAnalisis(datos::TextoRecortado(ds, "TIPO")));
        Fijar(ds, "cPorcentaje", Porcentaje(datos::Real(ds, "VALOR"), totalAnalisis_));
    };
    ibqryAnalisisTipo.OnCalcFields = entidad;
    // Takes a copy of the shared handler, because the local variable is gone once the constructor
    // returns.
    ibqryAnalisisEntidad.OnCalcFields = [entidad](datos::TDataSet& ds) {
        entidad(ds);
        const QString d = datos::TextoRecortado(ds, "DESCRIPCION");
        Fijar(ds, "cEntidad", d.isEmpty() ? QStringLiteral("Crédito personal y efectivo") : d);
    };
    ibqryAnalisisClaseTarjeta.OnCalcFields = [this](datos::TDataSet& ds) {
        Fijar(ds, "cNombreTipo", NombreTipoTarjetaAnalisis(datos::TextoRecortado(ds, "TIPO_TARJETA")));
        Fijar(ds, "cPorcentaje", Porcentaje(datos::Real(ds, "VALOR"), totalAnalisis_));
    };
    ibqryCajas.OnCalcFields = [this](datos::TDataSet& ds) {
        Fijar(ds, "cPorcentaje", Porcentaje(datos::Real(ds, "NETO"), totalCajas_));
    };
    ibqryTurno.OnCalcFields = [this](datos::TDataSet& ds) {
        Fijar(ds, "cPorcentaje", Porcentaje(datos::Real(ds, "NETO"), totalTurno_));
    };
    ibqClientes.OnCalcFields = [this](datos::TDataSet& ds) {
        Fijar(ds, "cNombreTipo", TipoCliente(datos::TextoRecortado(ds, "TIPO_CLIENTE")));
        Fijar(ds, "cPorcentaje", Porcentaje(datos::Real(ds, "NETO"), totalClientes_));
    };
    ibqryResumenGrafico.OnCalcFields = [this](datos::TDataSet& ds) {
        Fijar(ds, "cPorcentaje", Porcentaje(datos::Real(ds, "VALOR"), totalGrafico_));
    };
}

// Binds from parametros_, so EjecutarConsultas has to store the new parameters before the first
// call. With procedimiento true the end date is the last day itself instead of the midnight after
// it.
void TConsultaModalidadPago::Leer(fb::Transaction& tr, datos::TClientDataSet& ds, const QString& sql, int almacen,
                                  const std::vector<TCampoCalculado>& calculados, bool procedimiento) {
    fb::Query q(tr.DB(), tr, sql);
    Enlazar(q, parametros_, almacen, procedimiento);
    LeerConsulta(q, ds, calculados);
}

// Percentages need the sum of all rows, which is known only after the load, so the rows are added
// up first and then calculated again. total must be the member that the data set's handler reads;
// a local variable would leave the shares on the old total. With net sales of 300 and 100 the
// total becomes 400 and the shares 75 and 25.
void TConsultaModalidadPago::Participaciones(datos::TClientDataSet& ds, const QString& valor, double& total) {
    total = 0;
    const int campo = ds.IndiceCampo(valor);
    for (int f = 0; f < ds.RecordCount(); ++f)
        total += ds.ValorRegistro(f, campo).toDouble();
    ds.DisableControls();
    ds.RecalcularTodas();
    ds.EnableControls();
}

void TConsultaModalidadPago::EjecutarConsultas(fb::Transaction& tr, const TParametrosModalidadPago& p,
                                               const std::function<void(int)>& progreso) {
    // Kept in the object because Leer uses it for every statement and AbrirResumen needs it after
    // this call has ended.
    parametros_ = p;
    // The detail and global lists cover all the chosen stores through their IN clause, while the
    // totals and analyses cover only the first one. With no store chosen it is 0.
    const int primero = p.almacenes.isEmpty() ? 0 : p.almacenes.first();
    int paso = 0;
    // Reports a running count that reaches 10 at the end; a progress bar must use that as its
    // maximum, and adding or removing a call changes it.
    const auto avanzar = [&] {
        if (progreso)
            progreso(++paso);
    };
    const TCampoCalculado porcentaje{QStringLiteral("cPorcentaje"), datos::ftFloat, 0};
    const TCampoCalculado tipoEntidad{QStringLiteral("cTipoEntidad"), datos::ftString, 50};

    Leer(tr, QryConDetalle, QString::fromUtf8(kSqlDetalle).arg(ClausulaAlmacenes(p.almacenes)), primero,
         {{QStringLiteral("Nombre_tipo"), datos::ftString, 30},
          {QStringLiteral("Nombre_clase_tarjeta"), datos::ftString, 7},
          {QStringLiteral("Nombre_tipo_tarjeta"), datos::ftString, 30}},
         false);
    avanzar();
    // Drops the summary of the previous range so it cannot be shown beside the new data;
    // AbrirResumen reads it again on request. It still counts as a step.
    VaciarConsulta(QryConResumen);
    avanzar();

    Leer(tr, ibSqlAnalisis, QLatin1String(kSqlAnalisis), primero, {}, true);
    // The procedure gives one row; without sales it names no store.
    almacenAnalisis_ =
        ibSqlAnalisis.IsEmpty() ? 0 : ibSqlAnalisis.FieldByName(QStringLiteral("COD_ALMACEN")).AsInteger();
    // Set before the three entity loads, so their percentages come out against the new total and
    // need no second pass through Participaciones.
    totalAnalisis_ = ibSqlAnalisis.IsEmpty() ? 0 : ibSqlAnalisis.FieldByName(QStringLiteral("TOTAL")).AsFloat();
    avanzar();
    // From here the entity analyses use the store the procedure returned, not the one asked for,
    // so their rows and the total they are divided by belong to the same store.
    Leer(tr, ibqryAnalisisTipo, kSqlAnalisisTipo, almacenAnalisis_, {tipoEntidad, porcentaje}, false);
    avanzar();
    Leer(tr, ibqryAnalisisEntidad, kSqlAnalisisEntidad, almacenAnalisis_,
         {tipoEntidad, {QStringLiteral("cEntidad"), datos::ftString, 80}, porcentaje}, false);
    avanzar();
    Leer(tr, ibqryAnalisisClaseTarjeta, kSqlAnalisisClaseTarjeta, almacenAnalisis_,
         {{QStringLiteral("cNombreTipo"), datos::ftString, 40}, porcentaje}, false);
    avanzar();

    // Both pieces go in through one arg call, which replaces %1 and %2 together and does not
    // search the inserted text for more markers.
    QString global = QString::fromUtf8(kSqlGlobal).arg(ColumnasFactura(tr), ClausulaAlmacenes(p.almacenes));
    Leer(tr, QryConGlobal, global, primero,
         {{QStringLiteral("cEstado"), datos::ftString, 20},
          {QStringLiteral("cTipoCliente"), datos::ftString, 20},
          {QStringLiteral("cDescuentoBono"), datos::ftFloat, 0}},
         false);
    // LeerConsulta puts its number mask on result columns only, so the calculated amount gets its
    // own here, once the first load has created the field.
    QryConGlobal.FieldByName(QStringLiteral("cDescuentoBono")).SetDisplayFormat(kMascaraImporte);
    // The column exists only if this database's MOVIMIENTOM has it, hence the search that may find
    // nothing. Only the displayed text changes; the field keeps its stored value.
    if (datos::TField* f = QryConGlobal.FindField(QStringLiteral("EXENCION_IVA")))
        f->OnGetText = [](datos::TField& c, QString& texto, bool) { texto = TextoExencionIva(c.AsString()); };
    avanzar();

    Leer(tr, ibqryCajas, kSqlCajas, primero, {porcentaje}, false);
    Participaciones(ibqryCajas, QStringLiteral("NETO"), totalCajas_);
    avanzar();
    Leer(tr, ibqryTurno, kSqlTurno, primero, {porcentaje}, false);
    Participaciones(ibqryTurno, QStringLiteral("NETO"), totalTurno_);
    avanzar();
    Leer(tr, ibqClientes, kSqlClientes, primero, {{QStringLiteral("cNombreTipo"), datos::ftString, 40}, porcentaje},
         false);
    Participaciones(ibqClientes, QStringLiteral("NETO"), totalClientes_);
    // The chart totals share the progress step of the customer types, so there is no separate call
    // between them.
    Leer(tr, ibqryResumenGrafico, kSqlResumenGrafico, primero, {porcentaje}, false);
    Participaciones(ibqryResumenGrafico, QStringLiteral("VALOR"), totalGrafico_);
    avanzar();
    // Must come after all the loads: on the first run the cPorcentaje fields do not exist before
    // them.
    for (datos::TClientDataSet* ds : {&ibqryAnalisisTipo, &ibqryAnalisisEntidad, &ibqryAnalisisClaseTarjeta,
                                      &ibqryCajas, &ibqryTurno, &ibqClientes, &ibqryResumenGrafico})
        ds->FieldByName(QStringLiteral("cPorcentaje")).SetDisplayFormat(QStringLiteral(",0.00"));
}

// Uses the range and first store of the last EjecutarConsultas, so it must follow that call. It
// binds its dates directly rather than through Enlazar, passing the last day as it is.
void TConsultaModalidadPago::AbrirResumen(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr, QLatin1String(kSqlResumen));
    q.ParamByName(QStringLiteral("pFechaInicial")).SetDate(parametros_.desde);
    q.ParamByName(QStringLiteral("pFechaFinal")).SetDate(parametros_.hasta);
    q.ParamByName(QStringLiteral("pAlmacen"))
        .SetInteger(parametros_.almacenes.isEmpty() ? 0 : parametros_.almacenes.first());
    LeerConsulta(q, QryConResumen);
}

// Rows go but fields, handlers, totals and the stored parameters stay, so the same object can run
// the queries again.
void TConsultaModalidadPago::Cerrar() {
    for (datos::TClientDataSet* ds :
         {&QryConDetalle, &QryConResumen, &ibSqlAnalisis, &ibqryAnalisisTipo, &ibqryAnalisisEntidad,
          &ibqryAnalisisClaseTarjeta, &QryConGlobal, &ibqryCajas, &ibqryTurno, &ibqClientes, &ibqryResumenGrafico})
        VaciarConsulta(*ds);
}
