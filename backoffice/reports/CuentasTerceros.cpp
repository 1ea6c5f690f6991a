/*
 * Reads the account books of customers or suppliers; each TConsultaCuaderno serves one of the two,
 * fixed when it is built. Consultar chooses the statement and the data set by the kind of query
 * and keeps the parameters in ultimos_. For the kinds with a detail it only opens the list of
 * parties, and CargarDetalleTercero then reads one party with those kept parameters, so Consultar
 * must run first. Principal and Detalle tell which data sets belong to a kind. The free functions
 * at the end supply the payment pickers.
 */
#include "backoffice/reports/CuentasTerceros.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "common/Formatos.h"

#include <vector>

namespace {

QStringList Lista(std::initializer_list<const char*> campos) {
    QStringList l;
    for (const char* c : campos)
        l << QLatin1String(c);
    return l;
}

// The procedures take the stores as one text parameter, unlike the movement statements, which
// write the codes into an IN list.
void LigarAlmacenes(fb::Query& q, const QList<int>& almacenes) {
    q.ParamByName(QStringLiteral("ALMACENES")).SetString(ListaAlmacenesProcedimiento(almacenes));
}

// The captions carry accents and are decoded as UTF-8. ds must be open with the columns CAMPO and
// VALOR, and rows keep the order of the calls.
void AgregarItem(datos::TClientDataSet& ds, const char* campo, const QString& valor) {
    ds.Append();
    ds.FieldByName(QStringLiteral("CAMPO")).SetAsString(QString::fromUtf8(campo));
    ds.FieldByName(QStringLiteral("VALOR")).SetAsString(valor);
    ds.Post();
}

}  // namespace

// These are the kinds for which Detalle returns a data set; a new kind with a detail has to be
// added in both places, and in Principal and Consultar.
bool ConDetalleTercero(int tipo) { return tipo == kEstadoCuenta || tipo == kResumenPeriodos || tipo == kHojaVida; }

QString TextoClaseIdentificacion(const QString& clase) {
    // Only the first character after trimming decides, so " N " gives "NIT". A blank text is
    // replaced by a space, because at(0) needs at least one character, and falls to the default
    // with the unknown codes.
    switch (clase.trimmed().isEmpty() ? u' ' : clase.trimmed().at(0).unicode()) {
    case u'C': return QStringLiteral("Cédula de ciudadanía");
    case u'E': return QStringLiteral("Tarjeta de extranjería");
    case u'F': return QStringLiteral("Documento de identificación extranjero");
    case u'N': return QStringLiteral("NIT");
    case u'O': return QStringLiteral("Otro");
    case u'P': return QStringLiteral("Pasaporte");
    case u'R': return QStringLiteral("Registro civil");
    case u'S': return QStringLiteral("NIT de otro país");
    case u'T': return QStringLiteral("Tarjeta de identidad");
    case u'X': return QStringLiteral("Cédula de extranjería");
    default: return QStringLiteral("Cédula");
    }
}

// A blank or unknown class means no discount.
QString TextoClaseDescuento(const QString& clase) {
    const QString c = clase.trimmed();
    if (c == u"P")
        return QStringLiteral("Porcentaje");
    if (c == u"V")
        return QStringLiteral("Valor");
    return QStringLiteral("Ninguno");
}

// Only M is tested; every other value, blank included, takes the second text.
QString TextoSexo(const QString& sexo) {
    return sexo.trimmed() == u"M" ? QStringLiteral("Masculino") : QStringLiteral("Femenino");
}

// An unknown or blank code gives an empty text, so its line on the card has a caption and no
// value.
QString TextoEstadoCivil(const QString& estado) {
    const QString e = estado.trimmed();
    if (e == u"S")
        return QStringLiteral("Soltero");
    if (e == u"C")
        return QStringLiteral("Casado");
    if (e == u"U")
        return QStringLiteral("Unión Libre");
    if (e == u"D")
        return QStringLiteral("Divorciado");
    return {};
}

// No stores gives an empty text without calling ListaCodigos; otherwise the procedures receive the
// same list of codes that the movements use.
QString ListaAlmacenesProcedimiento(const QList<int>& almacenes) {
    return almacenes.isEmpty() ? QString() : ListaCodigos(almacenes);
}

namespace {

// One item of the record card: its caption, the column it shows and how.
struct TItemTarjeta {
    // Fecha and Valor are formatted from the typed field and ignore texto. Texto shows the trimmed
    // column, passed through texto when there is one.
    enum Clase { Texto, Fecha, Valor };
    const char* titulo;
    const char* campo;
    QString (*texto)(const QString&) = nullptr;
    Clase clase = Texto;
};

// The order here is the order on the card. Each campo must be a column of the customer statement
// in LeerCartilla, either from CLIENTE or NOMBRE_CIUDAD. Entries with two members rely on the
// defaults, which are no conversion and plain text.
const std::vector<TItemTarjeta> kTarjetaCliente = {
    {"IDENTIFICACIÓN", "IDENTIFICACION"},
    {"DIGITO DE VERIFICACIÓN", "VERIFICACION"},
    {"CLASE IDENTIFICACIÓN", "CLASE", TextoClaseIdentificacion},
    {"NOMBRES/RAZON SOCIAL", "NOMBRES"},
    {"APELLIDOS", "APELLIDOS"},
    {"DIRECCIÓN", "DIRECCION"},
    {"TELEFONOS", "TELEFONOS"},
    {"CIUDAD", "NOMBRE_CIUDAD"},
    {"FECHA NACIMIENTO", "FECHA_NACIMIENTO", nullptr, TItemTarjeta::Fecha},
    {"CORREO ELECTRÓNICO", "EMAIL"},
    {"CODIGO BARRAS", "CODIGO_BARRAS"},
    {"SEXO", "SEXO", TextoSexo},
    {"ESTADO CIVIL", "ESTADO_CIVIL", TextoEstadoCivil},
    {"CLASE DESCUENTO", "CLASE_DESCUENTO", TextoClaseDescuento},
    {"VALOR/TARIFA DESCUENTO", "VALOR_DESCUENTO", nullptr, TItemTarjeta::Valor},
};

// CLASE is listed twice on purpose of display: once as its description and once as the stored
// code. The city likewise appears by name and by code.
const std::vector<TItemTarjeta> kTarjetaProveedor = {
    {"IDENTIFICACIÓN", "IDENTIFICACION"},
    {"DIGITO DE VERIFICACIÓN", "VERIFICACION"},
    {"CLASE DOCUMENTO", "CLASE", TextoClaseIdentificacion},
    {"CLASE", "CLASE"},
    {"NOMBRE/RAZON SOCIAL", "NOMBRE"},
    {"DIRECCION", "DIRECCION"},
    {"CIUDAD", "NOMBRE_CIUDAD"},
    {"CODIGO CIUDAD", "CIUDAD"},
    {"TELEFONOS", "TELEFONOS"},
    {"FAX", "FAX"},
    {"CORREO ELECTRÓNICO", "EMAIL"},
    {"CONTACTO", "CONTACTO"},
};

}  // namespace

const QStringList TConsultaCuaderno::kValoresGeneral =
    Lista({"NO_VENCIDO", "PORC_NO_VENC", "VENCIDO", "PORC_VENCIDO", "SALDO", "PORCENTAJE"});
const QStringList TConsultaCuaderno::kValoresDetallado = Lista({"SALDO_ANTERIOR", "DEBITO", "CREDITO", "SALDO"});
const QStringList TConsultaCuaderno::kValoresMovimiento = Lista({"DEBITO", "CREDITO"});
const QStringList TConsultaCuaderno::kValoresEstado = Lista({"DEBITO", "CREDITO", "SALDO"});
const QStringList TConsultaCuaderno::kValoresResumen = Lista({"SALDO_INICIAL", "DEBITO", "CREDITO", "SALDO_FINAL"});

// Any letter other than P is taken as C, so tercero_ holds one of two values and can be passed on
// as the TIPO of the summary.
TConsultaCuaderno::TConsultaCuaderno(QChar tercero) : tercero_(tercero == u'P' ? u'P' : u'C') {
    QryGeneral.Name = QStringLiteral("QryGeneral");
    QryDetallado.Name = QStringLiteral("QryDetallado");
    QryMovimiento.Name = QStringLiteral("QryMovimiento");
    QryTerceros.Name = QStringLiteral("QryTerceros");
    QryEstado.Name = QStringLiteral("QryEstado");
    QryResumen.Name = QStringLiteral("QryResumen");
    QryHojaVida.Name = QStringLiteral("QryHojaVida");
    // The card's columns are declared by hand because its rows are composed in LeerCartilla, not
    // copied from a query.
    QryHojaVida.AddField(QStringLiteral("CAMPO"), datos::ftString, 40);
    QryHojaVida.AddField(QStringLiteral("VALOR"), datos::ftString, 128);
}

// For a period ending on 31 March the supplier list is asked for 1 April and the customer list for
// 31 March.
QDate TConsultaCuaderno::FechaEstadoGeneral(const QDate& hasta) const {
    return Proveedores() ? hasta.addDays(1) : hasta;
}

// The summary starts in January whatever the month asked: a period from 10 May is summarised from
// 1 January of that year.
QDate TConsultaCuaderno::InicioResumen(const QDate& desde) { return QDate(desde.year(), 1, 1); }

// The three kinds with a detail share the list of parties. An unknown kind falls to QryGeneral, in
// agreement with the default branch of Consultar.
datos::TClientDataSet& TConsultaCuaderno::Principal(int tipo) {
    switch (tipo) {
    case kEstadoDetallado: return QryDetallado;
    case kMovimientos: return QryMovimiento;
    case kEstadoCuenta:
    case kResumenPeriodos:
    case kHojaVida: return QryTerceros;
    default: return QryGeneral;
    }
}

// A null result means the kind has no detail; callers must test it.
datos::TClientDataSet* TConsultaCuaderno::Detalle(int tipo) {
    switch (tipo) {
    case kEstadoCuenta: return &QryEstado;
    case kResumenPeriodos: return &QryResumen;
    case kHojaVida: return &QryHojaVida;
    default: return nullptr;
    }
}

// Reads every party, with no regard to stores or dates. That is why Consultar can keep the list
// when only the period changes.
void TConsultaCuaderno::AbrirTerceros(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr);
    if (Proveedores()) {
        q.SetSQL(
            QStringLiteral("SELECT P.IDENTIFICACION, P.NOMBRE, P.DIRECCION, P.TELEFONOS, P.EMAIL, "
                           "CI.CIU_NOMBRE AS CIUDAD FROM PROVEEDOR P LEFT JOIN CIUDAD CI ON CI.CIU_CODIGO = P.CIUDAD "
                           "ORDER BY P.NOMBRE, P.IDENTIFICACION"));
    } else {
        // The city's name only for the frequent customers, as the list has always shown it.
        q.SetSQL(QStringLiteral(
            "SELECT C.IDENTIFICACION, NOMBRE_PERSONA(C.NOMBRES, C.APELLIDOS) AS NOMBRE_COMPLETO, C.DIRECCION, "
            "C.TELEFONOS, C.EMAIL, CI.CIU_NOMBRE AS CIUDAD, C.CAMPOLIBRE1, C.CAMPOLIBRE2, "
            "EXTRACT(DAY FROM C.FECHA_NACIMIENTO) AS DIA_CUMPLE, EXTRACT(MONTH FROM C.FECHA_NACIMIENTO) AS MES_CUMPLE "
            "FROM CLIENTE C LEFT JOIN CIUDAD CI ON CI.CIU_CODIGO = C.CIUDAD AND C.TIPO_CLIENTE = 'F' "
            "ORDER BY 2, 1"));
    }
    LeerConsulta(q, QryTerceros, {}, kMascaraImporte);
}

void TConsultaCuaderno::Consultar(fb::Transaction& tr, int tipo, const TParametrosCuaderno& p) {
    // Kept for every kind, also when nothing is read below, because CargarDetalleTercero takes its
    // stores and dates from here.
    ultimos_ = p;
    fb::Query q(tr.DB(), tr);
    switch (tipo) {
    case kEstadoDetallado:
        // Customers add two columns that the procedure does not supply; the left join keeps a
        // party that has no row in CLIENTE.
        q.SetSQL(Proveedores()
                     ? QStringLiteral(
                           "SELECT E.IDENTIFICACION, E.NOMBRE_COMPLETO, E.DIRECCION, E.TELEFONOS, E.NOMBRE_CIUDAD, "
                           "E.EMAIL, E.SALDO_ANTERIOR, E.DEBITO, E.CREDITO, E.SALDO "
                           "FROM ESTADO_DETALLADO_TERCEROS(:ALMACENES, :DESDE, :HASTA, 'P') E")
                     : QStringLiteral(
                           "SELECT E.IDENTIFICACION, E.NOMBRE_COMPLETO, E.DIRECCION, E.TELEFONOS, E.NOMBRE_CIUDAD, "
                           "E.EMAIL, E.SALDO_ANTERIOR, E.DEBITO, E.CREDITO, E.SALDO, C.CAMPOLIBRE1, C.CAMPOLIBRE2 "
                           "FROM ESTADO_DETALLADO_TERCEROS(:ALMACENES, :DESDE, :HASTA, 'C') E "
                           "LEFT JOIN CLIENTE C ON C.IDENTIFICACION = E.IDENTIFICACION"));
        LigarAlmacenes(q, p.almacenes);
        q.ParamByName(QStringLiteral("DESDE")).SetDate(p.desde);
        q.ParamByName(QStringLiteral("HASTA")).SetDate(p.hasta);
        LeerConsulta(q, QryDetallado, {}, kMascaraImporte);
        return;
    case kMovimientos: {
        // The list of codes is made of whole numbers only (ListaCodigos).
        const QString almacenes = ListaCodigos(p.almacenes);
        if (Proveedores()) {
            // Each half of DOCUMENTO has its own COALESCE because joining a null would make the
            // whole text null: no type and number 120 gives "120". Documents whose type starts
            // with CE show no due date. The inner join leaves out movements whose supplier is not
            // in PROVEEDOR.
            q.SetSQL(QStringLiteral(
                         "SELECT P.NOMBRE, M.FECHA_MOVIMIENTO AS FECHA_DOCUMENTO, M.FECHA AS HORA, "
                         "COALESCE(TRIM(M.TIPO_DOCUMENTO), '') || COALESCE(M.NUMERO_DOCUMENTO, '') AS DOCUMENTO, "
                         "CASE WHEN M.TIPO_DOCUMENTO STARTING WITH 'CE' THEN NULL ELSE M.FECHA_VENCE END "
                         "AS FECHA_VENCE, M.CONCEPTO, M.DEBITO, M.CREDITO, U.USUARIO "
                         "FROM CUADERNO_PROVEEDORES M LEFT JOIN USUARIO U ON U.CODIGO = M.USUARIO "
                         "INNER JOIN PROVEEDOR P ON P.IDENTIFICACION = M.PROVEEDOR "
                         "WHERE M.ALMACEN IN (%1) AND M.FECHA_MOVIMIENTO >= :DESDE AND M.FECHA_MOVIMIENTO < :HASTA "
                         "ORDER BY M.FECHA, P.NOMBRE")
                         .arg(almacenes));
        } else {
            // FECHA in the result is FECHA_MOVIMIENTO, while M.FECHA is shown as HORA, so the
            // order by M.FECHA is by the second one and then by customer name. Till, user and
            // shift are left joins, so a movement lacking one of them is still listed.
            q.SetSQL(QStringLiteral(
                         "SELECT NOMBRE_PERSONA(C.NOMBRES, C.APELLIDOS) AS CLIENTE, M.FECHA_MOVIMIENTO AS FECHA, "
                         "CA.DESCRIPCION AS CAJA, U.USUARIO, T.NOMBRE AS TURNO, M.DOCUMENTO, M.FECHA_VENCE, "
                         "M.CONCEPTO, M.FECHA AS HORA, M.DEBITO, M.CREDITO "
                         "FROM CUADERNO_CLIENTES M LEFT JOIN CAJA CA ON CA.CODIGO = M.CAJA "
                         "LEFT JOIN USUARIO U ON U.CODIGO = M.USUARIO LEFT JOIN TURNO T ON T.CODIGO = M.TURNO "
                         "INNER JOIN CLIENTE C ON C.IDENTIFICACION = M.CLIENTE "
                         "WHERE M.ALMACEN IN (%1) AND M.FECHA_MOVIMIENTO >= :DESDE AND M.FECHA_MOVIMIENTO < :HASTA "
                         "ORDER BY M.FECHA, 1")
                         .arg(almacenes));
        }
        // The statement excludes the upper bound, so FinDia has to lie beyond the last moment of
        // hasta for that whole day to count.
        q.ParamByName(QStringLiteral("DESDE")).SetDateTime(InicioDia(p.desde));
        q.ParamByName(QStringLiteral("HASTA")).SetDateTime(FinDia(p.hasta));
        LeerConsulta(q, QryMovimiento, {}, kMascaraImporte);
        // HORA carries a full date and time; the mask shows only the time. Minutes are nn, since
        // mm stands for the month in these masks.
        if (datos::TField* hora = QryMovimiento.FindField(QStringLiteral("HORA")))
            hora->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
        return;
    }
    case kEstadoCuenta:
    case kResumenPeriodos:
    case kHojaVida:
        // Changing between these kinds, or changing the period, reuses the open list; the new
        // parameters take effect when a party's detail is loaded.
        if (!QryTerceros.Active())
            AbrirTerceros(tr);
        return;
    default:
        q.SetSQL(Proveedores()
                     ? QStringLiteral(
                           "SELECT L.IDENTIFICACION, L.NOMBRE_COMPLETO, L.DIRECCION, L.TELEFONOS, L.NOMBRE_CIUDAD, "
                           "L.EMAIL, L.NO_VENCIDO, L.PORC_NO_VENC, L.VENCIDO, L.PORC_VENCIDO, L.SALDO, L.PORCENTAJE "
                           "FROM LISTA_TERCEROS(:ALMACENES, :FECHA, 'P') L")
                     : QStringLiteral(
                           "SELECT L.IDENTIFICACION, L.NOMBRE_COMPLETO, L.DIRECCION, L.TELEFONOS, L.NOMBRE_CIUDAD, "
                           "L.EMAIL, L.NO_VENCIDO, L.PORC_NO_VENC, L.VENCIDO, L.PORC_VENCIDO, L.SALDO, L.PORCENTAJE, "
                           "C.CAMPOLIBRE1, C.CAMPOLIBRE2 FROM LISTA_TERCEROS(:ALMACENES, :FECHA, 'C') L "
                           "LEFT JOIN CLIENTE C ON C.IDENTIFICACION = L.IDENTIFICACION"));
        LigarAlmacenes(q, p.almacenes);
        // This list is a position on one date, so only the end of the period is used and desde
        // plays no part.
        q.ParamByName(QStringLiteral("FECHA")).SetDate(FechaEstadoGeneral(p.hasta));
        LeerConsulta(q, QryGeneral, {}, kMascaraImporte);
        return;
    }
}

// Uses the stores and dates of the last Consultar, not those that may since have been typed on a
// screen. The previous party's rows are replaced.
void TConsultaCuaderno::CargarDetalleTercero(fb::Transaction& tr, int tipo, const QString& tercero) {
    datos::TClientDataSet* detalle = Detalle(tipo);
    if (!detalle)
        return;
    // With no party the old rows are removed, so they are not taken for someone else's. A detail
    // that was never opened stays closed.
    if (tercero.trimmed().isEmpty()) {
        if (detalle->Active())
            detalle->EmptyDataSet();
        return;
    }
    fb::Query q(tr.DB(), tr);
    // The card depends on neither stores nor period, so it leaves before any of those parameters
    // is bound.
    if (tipo == kHojaVida) {
        LeerCartilla(tr, tercero);
        return;
    }
    // DESDE is bound inside each branch because it differs: the statement of account starts at the
    // requested date, the summary at the start of its year.
    if (tipo == kEstadoCuenta) {
        q.SetSQL(Proveedores() ? QStringLiteral("SELECT * FROM CONSULTA_CUADERNO_PROVEEDORES(:ALMACENES, :DESDE, "
                                                ":HASTA, :TERCERO)")
                               : QStringLiteral("SELECT * FROM CONSULTA_CUADERNO_CLIENTES(:ALMACENES, :DESDE, "
                                                ":HASTA, :TERCERO)"));
        q.ParamByName(QStringLiteral("DESDE")).SetDate(ultimos_.desde);
    } else {
        q.SetSQL(
            QStringLiteral("SELECT PERIODO, SALDO_INICIAL, DEBITO, CREDITO, SALDO_FINAL "
                           "FROM RESUMEN_TERCEROS(:ALMACENES, :DESDE, :HASTA, :TIPO, :TERCERO)"));
        q.ParamByName(QStringLiteral("DESDE")).SetDate(InicioResumen(ultimos_.desde));
        // Only the summary has a TIPO parameter; the statement of account picks the party type by
        // the procedure it calls.
        q.ParamByName(QStringLiteral("TIPO")).SetString(QString(tercero_));
    }
    // These parameters exist in both statements, so a statement added above must use the same
    // names.
    LigarAlmacenes(q, ultimos_.almacenes);
    q.ParamByName(QStringLiteral("HASTA")).SetDate(ultimos_.hasta);
    q.ParamByName(QStringLiteral("TERCERO")).SetString(tercero);
    LeerConsulta(q, *detalle, {}, kMascaraImporte);
    // The summary selects no HORA column, so only the statement of account is given the time mask.
    if (tipo == kEstadoCuenta)
        if (datos::TField* hora = detalle->FindField(QStringLiteral("HORA")))
            hora->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
}

// Turns one record on its side: each entry of the card table becomes a row with its caption and
// its value as text.
void TConsultaCuaderno::LeerCartilla(fb::Transaction& tr, const QString& tercero) {
    fb::Query q(tr.DB(), tr,
                Proveedores() ? QStringLiteral("SELECT P.*, CI.CIU_NOMBRE AS NOMBRE_CIUDAD FROM PROVEEDOR P "
                                               "LEFT JOIN CIUDAD CI ON CI.CIU_CODIGO = P.CIUDAD "
                                               "WHERE P.IDENTIFICACION = :TERCERO")
                              : QStringLiteral("SELECT C.*, CI.CIU_NOMBRE AS NOMBRE_CIUDAD FROM CLIENTE C "
                                               "LEFT JOIN CIUDAD CI ON CI.CIU_CODIGO = C.CIUDAD "
                                               "WHERE C.IDENTIFICACION = :TERCERO"));
    q.ParamByName(QStringLiteral("TERCERO")).SetString(tercero);
    q.ExecQuery();
    datos::TClientDataSet& ds = QryHojaVida;
    datos::TActualizacion lote(ds);
    // The first card creates the data set from the columns declared in the constructor; later ones
    // only remove the previous rows.
    if (ds.Active())
        ds.EmptyDataSet();
    else
        ds.CreateDataSet();
    // A party that is not found leaves the card open and empty.
    if (q.Eof())
        return;
    for (const TItemTarjeta& i : Proveedores() ? kTarjetaProveedor : kTarjetaCliente) {
        const fb::Field f = q.FieldByName(QLatin1String(i.campo));
        QString valor = f.AsString().trimmed();
        // Nulls are tested before formatting, so a missing date or amount is shown blank and not
        // as a default value. The conversions in texto run last and receive the text already
        // trimmed.
        if (i.clase == TItemTarjeta::Fecha)
            valor = f.IsNull() ? QString() : FormatDateTime(QStringLiteral("dd/mm/yyyy"), f.AsDate());
        else if (i.clase == TItemTarjeta::Valor)
            valor = f.IsNull() ? QString() : FormatearImporte(f.AsDouble());
        else if (i.texto)
            valor = i.texto(valor);
        AgregarItem(ds, i.titulo, valor);
    }
    // Appending left the cursor on the last item.
    ds.First();
}

// Empties the list of parties too, which Consultar would otherwise go on reusing. ultimos_ keeps
// its values.
void TConsultaCuaderno::Cerrar() {
    for (datos::TClientDataSet* ds :
         {&QryGeneral, &QryDetallado, &QryMovimiento, &QryTerceros, &QryEstado, &QryResumen, &QryHojaVida})
        VaciarConsulta(*ds);
}

// ---- The payment pickers -------------------------------------------------------

TAlmacenAbono LeerAlmacenAbono(fb::Transaction& tr) {
    // Without a row in ALMACEN the result keeps the defaults of its fields. The statement has no
    // order, so it suits a database with one store row.
    TAlmacenAbono a;
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT FIRST 1 CODIGO, DESCRIPCION, IDENTIFICACION, VERIFICACION, DIRECCION, CIUDAD, "
                               "TELEFONOS, FORMATO_ABONO, FORMATO_RECIBO_CARTERA FROM ALMACEN"));
    q.ExecQuery();
    if (!q.Eof()) {
        // Reads from the row q stands on, so it may be used only before q is closed below.
        const auto t = [&q](const char* campo) { return q.FieldByName(QLatin1String(campo)).AsString().trimmed(); };
        a.Codigo = q.FieldByName(QStringLiteral("CODIGO")).AsInteger();
        a.Descripcion = t("DESCRIPCION");
        a.Nit = NitCompleto(t("IDENTIFICACION"), t("VERIFICACION"));
        a.Direccion = t("DIRECCION");
        a.CodigoCiudad = t("CIUDAD");
        a.Telefonos = t("TELEFONOS");
        a.FormatoAbono = q.FieldByName(QStringLiteral("FORMATO_ABONO")).AsInteger();
        a.FormatoReciboCartera = q.FieldByName(QStringLiteral("FORMATO_RECIBO_CARTERA")).AsInteger();
    }
    // The same query object is used for a second statement, so the first is closed before its text
    // is replaced.
    q.Close();
    q.SetSQL(QStringLiteral("SELECT FIRST 1 FORMATO_IMPRESION FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = 'CE'"));
    q.ExecQuery();
    // FormatoComprobante keeps its default when the list has no CE document.
    if (!q.Eof())
        a.FormatoComprobante = q.FieldAt(0).AsInteger();
    return a;
}

// Asks for one row at most, since only its existence matters. Every store counts, and any letter
// other than P means customers.
bool HayCuadernoTerceros(fb::Transaction& tr, QChar tercero) {
    fb::Query q(tr.DB(), tr,
                tercero == u'P' ? QStringLiteral("SELECT FIRST(1) PROVEEDOR FROM CUADERNO_PROVEEDORES")
                                : QStringLiteral("SELECT FIRST(1) CLIENTE FROM CUADERNO_CLIENTES"));
    q.ExecQuery();
    return !q.Eof();
}

void LeerTercerosAbono(fb::Transaction& tr, QChar tercero, qint32 almacen, const QDate& hoy,
                       datos::TClientDataSet& ds) {
    // The order is given by column position. Suppliers come by balance, largest first, then by
    // name; customers come by name, then by identification.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT NOMBRE_COMPLETO, IDENTIFICACION, SALDO FROM LISTA_TERCEROS(:ALMACEN, :FECHA, "
                               ":TIPO) ORDER BY %1")
                    .arg(tercero == u'P' ? QStringLiteral("3 DESC, 1") : QStringLiteral("1, 2")));
    // The procedure expects a list, so the single store is passed as a list of one code.
    q.ParamByName(QStringLiteral("ALMACEN")).SetString(ListaAlmacenesProcedimiento({almacen}));
    // Both kinds are asked for the day after hoy, unlike FechaEstadoGeneral, which adds the day
    // only for suppliers.
    q.ParamByName(QStringLiteral("FECHA")).SetDate(hoy.addDays(1));
    q.ParamByName(QStringLiteral("TIPO")).SetString(tercero == u'P' ? QStringLiteral("P") : QStringLiteral("C"));
    // Negative balances keep a minus sign here: -1500 is shown as -1,500.00, with the separators
    // in force.
    LeerConsulta(q, ds, {}, QStringLiteral(",0.00;-,0.00"));
}

// The mask mmm gives the month's short name, and toUpper puts it in capitals like the rest: 5
// March starts as "SALDO A 05/MAR/" where the short name is "mar".
QString TituloSaldoA(const QDate& fecha) {
    return QStringLiteral("SALDO A ") + FormatDateTime(QStringLiteral("dd/mmm/yyyy"), fecha).toUpper();
}
