/*
 * Turns an existing invoice into the lines of a return, read from the database and written into
 * the capture with negated quantities and amounts. TCargaFactura::Cargar drives it: header first,
 * then the text of the payment means, then the lines, and last the components of the kits among
 * them. ModoDevolucion 2 puts the lines in CdsDevolucion, where a dialog sets how much of each
 * goes back; otherwise the whole invoice goes straight to the capture. Both paths end in
 * AgregarLineaDevuelta. The header step leaves the master row in edit and the payment step posts
 * it, so their order matters.
 */
#include "till/returns/CargaDevolucion.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "till/core/ClientesCaja.h"
#include "till/documents/DocumentosDia.h"

#include <cmath>

using namespace datos;

namespace {

// Used for a payment code from 1 to 8 whose configured name is empty; code m takes entry m - 1.
// These entries already carry their "- ", which TextoFormasPago adds itself to a configured name.
const char* const kFormasPagoDefecto[8] = {"- Efectivo", "- Tarjeta débito", "- Tarjeta crédito",   "- Cheque",
                                           "- Bonos",    "- Crédito",        "- Abonos Separación", "- Vales"};

// The invoice columns a capture line takes as the invoice's value (complete
// return) or as A times its value per unit (partial).
const char* const kValoresLinea[][2] = {
    {"VR_IVA", "VALOR_IVA"},
    {"VR_CONSUMO", "VALOR_CONSUMO"},
    {"VR_DESCUENTO", "VALOR_DESCUENTO"},
    {"VR_BASE", "VALOR_BASE"},
    {"VR_RETEICA", "VALOR_RETEICA"},
    {"VR_RETEIVA", "VALOR_RETEIVA"},
    {"VR_RETEFUENTE", "VALOR_RETEFUENTE"},
    {"DTO_TOTAL_TRAN", "DTO_TOTAL_TRAN"},
    {"DTO_TRAN_ADICIONAL", "DTO_TRAN_ADICIONAL"},
    {"VALOR_CREE", "VALOR_AUTORETECREE"},
};

void Fijar(TDataSet& ds, const char* campo, Moneda valor) {
    ds.FieldByName(QString::fromLatin1(campo)).SetAsFloat(valor.ADouble());
}

// Runs a statement of the invoice: its number bound as :FACTURA, its type
// as :TIPO.
void AbrirDeFactura(fb::Query& q, const QString& sql, const TFacturaElegida& factura) {
    // The SQL must contain both parameters. The query stays open on its first row, or at Eof when
    // the invoice has none, and lives in the transaction the caller gave it.
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("FACTURA")).SetString(factura.Numero);
    q.ParamByName(QStringLiteral("TIPO")).SetInteger(factura.Tipo);
    q.ExecQuery();
}

// Runs q with codigo as :CODIGO; NOMBRES + " " + APELLIDOS of its row
// (empty at Eof).
QString NombreDe(fb::Query& q, const QVariant& codigo) {
    // The query stays open on the row found, so that the caller can test Eof itself and read
    // further columns before closing it. The SQL must select NOMBRES and APELLIDOS and take
    // :CODIGO.
    q.ParamByName(QStringLiteral("CODIGO")) = codigo;
    q.ExecQuery();
    if (q.Eof())
        return {};
    return q.FieldByName(QStringLiteral("NOMBRES")).AsString().trimmed() + u' ' +
           q.FieldByName(QStringLiteral("APELLIDOS")).AsString().trimmed();
}

}  // namespace

// Builds one line per payment code, in the order given and separated by carriage returns. With the
// default names, codes 4, 1, 2 give "- Efectivo", a carriage return and "- Tarjeta débito": code 1
// discards the cheque line before it. When code 1 does not occur, the text begins with a carriage
// return. An empty list gives an empty text.
QString TextoFormasPago(const QList<int>& modalidades, const std::array<QString, 8>& nombres) {
    QString texto;
    for (int m : modalidades) {
        // Codes outside 1 to 8 add no line; this also keeps m - 1 within both name arrays.
        if (m < 1 || m > 8)
            continue;
        const QString& nombre = nombres.at(size_t(m - 1));
        const QString linea =
            nombre.isEmpty() ? QString::fromUtf8(kFormasPagoDefecto[m - 1]) : QStringLiteral("- ") + nombre;
        // Cash starts the text again, whatever came before it.
        texto = m == 1 ? linea : texto + u'\r' + linea;
    }
    return texto;
}

// The field names are those of the columns of ConsultaLineasFactura, because Cargar copies the
// values by name and AgregarLineaDevuelta reads either dataset with the same names. A column added
// to one has to be added to the other. ADEVOLVER is the exception: it does not come from the query
// but holds the quantity to return.
void DefinirCdsDevolucion(TClientDataSet& ds) {
    ds.Close();
    ds.ClearFields();
    ds.Name = QStringLiteral("CdsDevolucion");
    for (const char* n : {"CONSECUTIVO", "CODIGO_CONCEPTO", "SUBCODIGO", "CLASE_CONCEPTO"})
        ds.AddField(QString::fromLatin1(n), ftInteger);
    ds.AddField(QStringLiteral("TEXTO"), ftString, 256);
    ds.AddField(QStringLiteral("CLASIFICACION"), ftString, 40);
    ds.AddField(QStringLiteral("TIPO"), ftString, 1);
    ds.AddField(QStringLiteral("REFERENCIA"), ftString, 40);
    ds.AddField(QStringLiteral("CODIGO_BARRAS"), ftString, 128);
    ds.AddField(QStringLiteral("NOMBRE_UNIDAD"), ftString, 20);
    ds.AddField(QStringLiteral("SERIAL"), ftString, 50);
    ds.AddField(QStringLiteral("IVA_EXCLUIDO"), ftString, 1);
    for (const char* n : {"VALOR_UNITARIO", "VALOR_TOTAL", "VALOR_IVA", "VALOR_CONSUMO", "VALOR_DESCUENTO",
                          "VALOR_BASE", "VALOR_TOTAL_CAPTURA", "VALOR_RETEICA", "VALOR_RETEIVA", "VALOR_RETEFUENTE",
                          "DTO_TOTAL_TRAN", "DTO_TRAN_ADICIONAL", "VALOR_AUTORETECREE", "VALOR_UNITARIO_OFE",
                          "VALOR_TOTAL_OFE", "VALOR_BASE_OFE", "VALOR_TOTAL_CAPTURA_OFE", "ADEVOLVER"})
        ds.AddField(QString::fromLatin1(n), ftCurrency);
    for (const char* n : {"CANTIDAD", "SALDO", "TARIFA_IVA", "TARIFA_CONSUMO", "TARIFA_DESCUENTO", "TARIFA_RETEICA",
                          "TARIFA_RETEIVA", "TARIFA_RETEFUENTE", "TF_DTO_TRAN_ADICIONAL", "TF_DTO_TOTAL_TRAN"})
        ds.AddField(QString::fromLatin1(n), ftFloat);
    ds.CreateDataSet();
}

// Brings the quantity typed in the current row within 0 and SALDO, and posts the row. With a SALDO
// of 3, a typed 5 becomes 3 and a typed -1 becomes 0. The message returned is empty except for a
// kit.
QString AjustarADevolver(TDataSet& ds) {
    if (ds.State() != dsEdit && ds.State() != dsInsert)
        ds.Edit();
    TField& campo = ds.FieldByName(QStringLiteral("ADEVOLVER"));
    const Moneda saldo = Moneda::DesdeDouble(ds.FieldByName(QStringLiteral("SALDO")).AsFloat());
    QString mensaje;
    // The upper limit goes before the lower one, so that a negative SALDO still ends as 0: with
    // SALDO -1, a typed 2 becomes -1 here and 0 in the next step.
    if (campo.AsCurrency() > saldo)
        campo.SetAsCurrency(saldo);
    if (campo.AsCurrency() <= Moneda())
        campo.SetAsCurrency(Moneda());
    // This comes after the limits because it overrides them: whatever was typed for a kit is
    // replaced by its whole balance, and the message comes back even when the two were already
    // equal.
    if (ds.FieldByName(QStringLiteral("TIPO")).AsString() == QLatin1String("K")) {
        mensaje = kMensajeKitParcial;
        campo.SetAsCurrency(saldo);
    }
    ds.Post();
    return mensaje;
}

// Appends one line to the capture's detail, negative where the invoice is positive. A valid
// aDevolver selects the partial form, in which that quantity is multiplied by the amounts per
// unit; an invalid one selects the complete form, which takes the invoice's amounts as stored. A
// variant holding 0 is still valid and thus partial, so Cargar filters such rows out beforehand.
void AgregarLineaDevuelta(TCapturaVenta& captura, const TDataSet& linea, const QVariant& aDevolver) {
    TClientDataSet& d = captura.CdsDetalle;
    const bool parcial = aDevolver.isValid();
    const int clase = linea.FieldByName(QStringLiteral("CLASE_CONCEPTO")).AsInteger();
    d.Append();
    const int consecutivo = linea.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
    // A complete return keeps the invoice's line number as its own. A partial one records it as
    // the origin and does not set CONSECUTIVO here.
    if (parcial)
        d.FieldByName(QStringLiteral("CONSECUTIVO_ORIGEN")).SetAsInteger(consecutivo);
    else
        d.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(consecutivo);
    CopiarCampo(d, "CODIGO_CONCEPTO", linea, "CODIGO_CONCEPTO");
    CopiarCampo(d, "SUBCODIGO", linea, "SUBCODIGO");
    CopiarCampo(d, "TEXTO", linea, "TEXTO");
    CopiarCampo(d, "CLASIFICACION", linea, "CLASIFICACION");
    d.FieldByName(QStringLiteral("CLASE")).SetAsInteger(clase);
    const double saldo = linea.FieldByName(QStringLiteral("SALDO")).AsFloat();
    const Moneda a = parcial ? Moneda::DesdeVariant(aDevolver) : Moneda();
    // Such a row is posted at once, with an empty quantity and without reaching the amounts below.
    // Whatever every line needs must therefore be set above this test.
    if (clase != 1 && clase != 2) {
        // Neither product nor service: codes and text only.
        d.FieldByName(QStringLiteral("CANTIDAD")).Clear();
        if (!parcial)
            d.FieldByName(QStringLiteral("MARCA_DEV")).SetAsString(QStringLiteral("N"));
        d.Post();
        return;
    }
    // "S" marks a partial return that takes all that was left of the line: with SALDO 2, returning
    // 2 gives "S" and returning 1 gives "N". Both sides are compared as Moneda. A complete return
    // gets "N".
    d.FieldByName(QStringLiteral("MARCA_DEV"))
        .SetAsString(parcial && a == Moneda::DesdeDouble(saldo) ? QStringLiteral("S") : QStringLiteral("N"));
    d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(parcial ? -a.ADouble() : -saldo);
    // The invoice query fills these columns from PRODUCTO and UNIDAD for class 1 only, so a
    // service has nothing to copy.
    if (clase == 1) {
        CopiarCampo(d, "REFERENCIA", linea, "REFERENCIA");
        CopiarCampo(d, "CODIGO_BARRAS", linea, "CODIGO_BARRAS");
        CopiarCampo(d, "TIPO", linea, "TIPO");
        CopiarCampo(d, "NOMBRE_UNIDAD", linea, "NOMBRE_UNIDAD");
    }
    d.FieldByName(QStringLiteral("ART_FAC")).SetAsInteger(clase == 1 ? 1 : 0);

    // The divisor is the quantity invoiced, not SALDO, because the stored amounts cover the whole
    // line even after earlier partial returns. With CANTIDAD 4 and VALOR_IVA 760 the value per
    // unit is 190, and returning 1 writes VR_IVA -190.
    const double cantidad = linea.FieldByName(QStringLiteral("CANTIDAD")).AsFloat();
    // The value per unit of a column, 0 for a quantity of 0.
    auto porUnidad = [&](const char* campo) {
        return cantidad == 0 ? Moneda() : datos::Dinero(linea, campo) / cantidad;
    };
    // The unit price is kept positive and the sign goes into the quantity and the totals. A
    // VALOR_TOTAL_CAPTURA of 10000 for 4 units gives 2500, and returning 3 gives a VR_TOTAL of
    // -7500.
    const Moneda unitario = porUnidad("VALOR_TOTAL_CAPTURA");
    const Moneda unitarioAbs = unitario < Moneda() ? -unitario : unitario;
    Fijar(d, "VR_UNITARIO", unitarioAbs);
    if (parcial) {
        Fijar(d, "VR_TOTAL", -(a * unitarioAbs));
        Fijar(d, "VR_BRUTO", -(a * porUnidad("VALOR_TOTAL")));
        for (const auto& v : kValoresLinea)
            Fijar(d, v[0], -(a * porUnidad(v[1])));
    } else {
        // The stored amounts are negated directly, without going through a value per unit, so no
        // division can introduce a rounding difference from the invoice.
        Fijar(d, "VR_TOTAL", -datos::Dinero(linea, "VALOR_TOTAL_CAPTURA"));
        Fijar(d, "VR_BRUTO", -datos::Dinero(linea, "VALOR_TOTAL"));
        for (const auto& v : kValoresLinea)
            Fijar(d, v[0], -datos::Dinero(linea, v[1]));
    }
    // These two discount rates change sign along with the amounts, while the tax and discount
    // rates copied below keep the sign they have in the invoice.
    d.FieldByName(QStringLiteral("TF_DTO_TRAN_ADICIONAL"))
        .SetAsFloat(-linea.FieldByName(QStringLiteral("TF_DTO_TRAN_ADICIONAL")).AsFloat());
    d.FieldByName(QStringLiteral("TF_DTO_TOTAL_TRAN"))
        .SetAsFloat(-linea.FieldByName(QStringLiteral("TF_DTO_TOTAL_TRAN")).AsFloat());
    CopiarCampo(d, "TF_IVA", linea, "TARIFA_IVA");
    CopiarCampo(d, "TF_CONSUMO", linea, "TARIFA_CONSUMO");
    CopiarCampo(d, "TF_DESCUENTO", linea, "TARIFA_DESCUENTO");
    if (!parcial) {
        CopiarCampo(d, "TF_RETEICA", linea, "TARIFA_RETEICA");
        CopiarCampo(d, "TF_RETEIVA", linea, "TARIFA_RETEIVA");
        CopiarCampo(d, "TF_RETEFUENTE", linea, "TARIFA_RETEFUENTE");
    }
    d.FieldByName(QStringLiteral("FIRME")).SetAsString(QStringLiteral("S"));
    CopiarCampo(d, "SERIAL", linea, "SERIAL");
    CopiarCampo(d, "IVA_EXCLUIDO", linea, "IVA_EXCLUIDO");
    // In a complete return, a line with a captured _OFE total above 0 also carries its _OFE
    // amounts, negated, and is marked in OBSEQUIO_FE.
    if (!parcial && datos::Dinero(linea, "VALOR_TOTAL_CAPTURA_OFE") > Moneda()) {
        Fijar(d, "VR_BRUTO_OFE", -datos::Dinero(linea, "VALOR_TOTAL_OFE"));
        Fijar(d, "VR_BASE_OFE", -datos::Dinero(linea, "VALOR_BASE_OFE"));
        Fijar(d, "VR_TOTAL_OFE", -datos::Dinero(linea, "VALOR_TOTAL_CAPTURA_OFE"));
        d.FieldByName(QStringLiteral("OBSEQUIO_FE")).SetAsString(QStringLiteral("S"));
    }
    d.Post();
}

// Appends to CdsKit the components whose CONSECUTIVO_M, the line number of their kit in the
// invoice, is in the set. Rows already in CdsKit stay, so the caller empties it first.
void AgregarComponentesKit(TCapturaVenta& captura, const TDataSet& kits, const QSet<int>& consecutivosKit) {
    TClientDataSet& k = captura.CdsKit;
    // Walking the rows moves the dataset's cursor, which a const reference does not allow. The
    // data is not changed, but the caller's dataset is left at Eof.
    TDataSet& origen = const_cast<TDataSet&>(kits);
    for (origen.First(); !origen.Eof(); origen.Next()) {
        if (!consecutivosKit.contains(origen.FieldByName(QStringLiteral("CONSECUTIVO_M")).AsInteger()))
            continue;
        k.Append();
        CopiarCampo(k, "CLASE", origen, "CLASE_CONCEPTO");
        for (const char* n : {"CODIGO_CONCEPTO", "SUBCODIGO", "CONSECUTIVO_M", "CONSECUTIVO_KIT", "CLASE_CONSUMO"})
            CopiarCampo(k, n, origen, n);
        CopiarCampo(k, "VR_UNITARIO", origen, "VALOR_UNITARIO");
        CopiarCampo(k, "TF_DESCUENTO", origen, "TARIFA_DESCUENTO");
        CopiarCampo(k, "TF_CONSUMO", origen, "TARIFA_CONSUMO");
        // The rate loses its decimals here: 19.0 stays 19, while 5.5 would become 5.
        k.FieldByName(QStringLiteral("TF_IVA"))
            .SetAsFloat(std::trunc(origen.FieldByName(QStringLiteral("TARIFA_IVA")).AsFloat()));
        k.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(-origen.FieldByName(QStringLiteral("CANTIDAD")).AsFloat());
        // The gross amount is rebuilt from the net one: a base of 900 with a discount of 100 gives
        // -1000.
        k.FieldByName(QStringLiteral("VR_BRUTO"))
            .SetAsCurrency(-(datos::Dinero(origen, "VALOR_BASE") + datos::Dinero(origen, "VALOR_DESCUENTO")));
        static const char* const kNegados[][2] = {
            {"VR_BASE", "VALOR_BASE"},
            {"VR_TOTAL", "VALOR_TOTAL"},
            {"VR_DESCUENTO", "VALOR_DESCUENTO"},
            {"VR_IVA", "VALOR_IVA"},
            {"VR_CONSUMO", "VALOR_CONSUMO"},
            {"VR_RETEICA", "VALOR_RETEICA"},
            {"VR_RETEIVA", "VALOR_RETEIVA"},
            {"VR_RETEFUENTE", "VALOR_RETEFUENTE"},
            {"DTO_TOTAL_TRAN", "DTO_TOTAL_TRAN"},
            {"DTO_TRAN_ADICIONAL", "DTO_TRAN_ADICIONAL"},
        };
        for (const auto& n : kNegados)
            if (origen.FindField(QString::fromLatin1(n[1])))  // the kit table may lack the discounts
                Fijar(k, n[0], -datos::Dinero(origen, n[1]));
        k.Post();
    }
}

// ---- The load ------------------------------------------------------------------

TCargaFactura::TCargaFactura(fb::Database& dia, TCapturaVenta& captura) : dia_(dia), captura_(captura) {
    // The structure is created once, here; Cargar then only empties the rows, which needs the
    // dataset to be open already.
    DefinirCdsDevolucion(CdsDevolucion);
}

QString ConsultaLineasFactura() {
    // SALDO is the quantity invoiced less the partial returns recorded for the same line: 5 sold,
    // with returns of 2 and 1, leaves 2. COALESCE is needed because SUM over no rows is NULL,
    // which would make the balance NULL. The joins test CLASE_CONCEPTO = 1 so that a line of
    // another class whose code equals a product's does not pick up that product's data. Lines
    // marked 'S' in DEV_PARCIAL are left out; the IS NULL test keeps unmarked ones, since
    // comparing NULL with 'S' is not true.
    return QStringLiteral(
        "SELECT D.CONSECUTIVO, D.CODIGO_CONCEPTO, D.SUBCODIGO, D.CLASE_CONCEPTO, D.TEXTO, D.CLASIFICACION, "
        "D.CANTIDAD, D.VALOR_UNITARIO, D.VALOR_TOTAL, D.VALOR_IVA, D.VALOR_CONSUMO, D.VALOR_DESCUENTO, "
        "D.VALOR_BASE, D.VALOR_TOTAL_CAPTURA, D.VALOR_RETEICA, D.VALOR_RETEIVA, D.VALOR_RETEFUENTE, "
        "D.DTO_TOTAL_TRAN, D.DTO_TRAN_ADICIONAL, D.VALOR_AUTORETECREE, D.TF_DTO_TRAN_ADICIONAL, "
        "D.TF_DTO_TOTAL_TRAN, D.TARIFA_IVA, D.TARIFA_CONSUMO, D.TARIFA_DESCUENTO, D.TARIFA_RETEICA, "
        "D.TARIFA_RETEIVA, D.TARIFA_RETEFUENTE, D.SERIAL, D.IVA_EXCLUIDO, D.VALOR_UNITARIO_OFE, "
        "D.VALOR_TOTAL_OFE, D.VALOR_BASE_OFE, D.VALOR_TOTAL_CAPTURA_OFE, "
        "P.REFERENCIA, P.CODIGO_BARRAS, P.TIPO, U.NOMBRE AS NOMBRE_UNIDAD, "
        "D.CANTIDAD - COALESCE((SELECT SUM(V.DEP_CANTIDAD) FROM DEV_PARCIAL V "
        "WHERE V.DEP_NUMERO_FACTURA = D.NUMERO_FACTURA AND V.DEP_TIPO_FACTURA = D.TIPO_FACTURA "
        "AND V.DEP_CONSECUTIVO = D.CONSECUTIVO AND V.DEP_CODIGO = D.CODIGO_CONCEPTO "
        "AND V.DEP_SUBCODIGO = D.SUBCODIGO), 0) AS SALDO "
        "FROM MOVIMIENTOD D "
        "LEFT JOIN PRODUCTO P ON D.CLASE_CONCEPTO = 1 AND P.CODIGO = D.CODIGO_CONCEPTO "
        "AND P.SUBCODIGO = D.SUBCODIGO "
        "LEFT JOIN UNIDAD U ON D.CLASE_CONCEPTO = 1 AND U.CODIGO = D.SUBCODIGO "
        "WHERE D.NUMERO_FACTURA = :FACTURA  AND D.TIPO_FACTURA = :TIPO "
        "AND ((D.DEV_PARCIAL <> 'S') OR (D.DEV_PARCIAL IS NULL)) ORDER BY D.CONSECUTIVO");
}

QString TCargaFactura::LeerCampoPorCodigo(const QVariant& codigo, const QString& columna, const QString& tabla) {
    return ConsultarCampo(dia_, codigo, columna, tabla);
}

// Fills the master row from the invoice, its customer and its seller, together with the choices
// already set in this object (Factura, CufeDigitado and the reason). It needs Factura set
// beforehand and returns with the row still in edit, which CargarFormasPago then posts.
void TCargaFactura::CargarEncabezado() {
    TClientDataSet& m = captura_.CdsMaestro;
    fb::Transaction tr(dia_);
    fb::Query q(dia_, tr);
    AbrirDeFactura(q,
                   QStringLiteral("SELECT VENDEDOR, CLIENTE, PORC_AUTORETECREE FROM MOVIMIENTOM "
                                  "WHERE NUMERO_FACTURA = :FACTURA AND TIPO_FACTURA = :TIPO"),
                   Factura);
    // An invoice without a header row gives seller 0 and an empty customer, and those values skip
    // the two lookups below. They are copied out here because q is reused for those lookups.
    const qint32 vendedor = q.Eof() ? 0 : q.FieldByName(QStringLiteral("VENDEDOR")).AsInteger();
    const QString cliente = q.Eof() ? QString() : q.FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed();
    m.Edit();
    m.FieldByName(QStringLiteral("VENDEDOR")).SetAsInteger(vendedor);
    m.FieldByName(QStringLiteral("CLIENTE")).SetAsString(cliente);
    if (!q.Eof())
        m.FieldByName(QStringLiteral("PORCREE"))
            .SetAsFloat(q.FieldByName(QStringLiteral("PORC_AUTORETECREE")).AsDouble());
    q.Close();
    // The labels are cleared first, so that a customer or seller not found does not leave the name
    // from an earlier load.
    Etiquetas = {};
    Etiquetas.Documento = kEtiquetaDevolucion;
    captura_.EtiquetaDocumento = kEtiquetaDevolucion;
    QString razonSocial;
    if (!cliente.isEmpty()) {
        q.SetSQL(
            QStringLiteral("SELECT NOMBRES, APELLIDOS, CIUDAD, BUSINESS_NAME FROM CLIENTE "
                           "WHERE IDENTIFICACION = :CODIGO"));
        // NombreDe runs the query before the condition tests Eof, so the test refers to the
        // customer's row. q must stay open through the block, which still reads CIUDAD and
        // BUSINESS_NAME from it.
        if (const QString nombre = NombreDe(q, cliente); !q.Eof()) {
            m.FieldByName(QStringLiteral("NOMBRECOMPLETO")).SetAsString(nombre);
            m.FieldByName(QStringLiteral("CIUDAD_CLIENTE"))
                .SetAsString(NombreCiudadDane(q.FieldByName(QStringLiteral("CIUDAD")).AsString()));
            razonSocial = q.FieldByName(QStringLiteral("BUSINESS_NAME")).AsString();
            Etiquetas.Cliente = nombre;
        }
        q.Close();
    }
    if (vendedor > 0) {
        q.SetSQL(QStringLiteral("SELECT NOMBRES, APELLIDOS FROM USUARIO WHERE CODIGO = :CODIGO"));
        if (const QString nombre = NombreDe(q, vendedor); !q.Eof()) {
            m.FieldByName(QStringLiteral("NOMBRE_VENDEDOR")).SetAsString(nombre);
            Etiquetas.Vendedor = QStringLiteral("Vendedor: ") + nombre;
        }
        q.Close();
    }
    tr.Commit();
    m.FieldByName(QStringLiteral("DOC_ORIGEN")).SetAsString(Factura.Numero);
    m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(Factura.Numero);
    m.FieldByName(QStringLiteral("NUMERO_FACTURA_DEVBONO")).SetAsString(Factura.Numero);
    m.FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(Factura.Tipo);
    m.FieldByName(QStringLiteral("FECHA_ORIGEN")).SetAsDate(Factura.Fecha);
    // The CUFE of the chosen invoice takes precedence; the typed one serves only when that is
    // blank. The result goes to both CUFE_ORIGEN and VALOR_CUFE, and OPERATION_TYPE is left as it
    // was when neither has a value.
    const QString cufe = Factura.CufeOrigen.trimmed().isEmpty() ? CufeDigitado : Factura.CufeOrigen;
    m.FieldByName(QStringLiteral("CUFE_ORIGEN")).SetAsString(cufe);
    if (!cufe.isEmpty())
        m.FieldByName(QStringLiteral("OPERATION_TYPE")).SetAsString(QStringLiteral("20"));
    m.FieldByName(QStringLiteral("DEVOLUCION_TAG")).SetAsInteger(PosicionMotivo);
    m.FieldByName(QStringLiteral("DEVOLUCION_DESC")).SetAsString(TextoMotivo);
    m.FieldByName(QStringLiteral("VALOR_CUFE")).SetAsString(cufe);
    m.FieldByName(QStringLiteral("FECHA_TIMBRADO")).SetAsString(Factura.FechaTimbrado);
    m.FieldByName(QStringLiteral("DOCUMENTO_REFERENCIA"))
        .SetAsString(Factura.Numero.trimmed() + u' ' + Factura.FechaTimbrado);
    m.FieldByName(QStringLiteral("BUSINESS_NAME")).SetAsString(razonSocial);
}

// Collects the payment codes of the invoice and ends the transaction before touching the master
// row, then stores their text in CADENA_FPAGO_DEV and posts the row.
void TCargaFactura::CargarFormasPago() {
    fb::Transaction tr(dia_);
    fb::Query q(dia_, tr);
    AbrirDeFactura(q,
                   QStringLiteral("SELECT MODALIDAD_PAGO FROM MOVIMIENTO_MODPAGOS "
                                  "WHERE NUMERO_FACTURA = :FACTURA AND TIPO_FACTURA = :TIPO"),
                   Factura);
    QList<int> modalidades;
    for (; !q.Eof(); q.Next())
        modalidades << q.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger();
    q.Close();
    tr.Commit();
    TClientDataSet& m = captura_.CdsMaestro;
    // After CargarEncabezado the row is already in edit, and its pending values are posted
    // together with this one.
    if (m.State() != dsEdit)
        m.Edit();
    m.FieldByName(QStringLiteral("CADENA_FPAGO_DEV")).SetAsString(TextoFormasPago(modalidades, NombresFormaPago));
    m.Post();
}

// Reads the components of all the invoice's kits; AgregarComponentesKit does the selection by line
// number. The left join supplies CLASE_CONSUMO, which comes from PRODUCTO, and keeps a component
// whose product no longer exists.
void TCargaFactura::CargarKits(const QSet<int>& consecutivosKit) {
    fb::Transaction tr(dia_);
    fb::Query q(dia_, tr);
    AbrirDeFactura(
        q,
        QStringLiteral(
            "SELECT K.*, P.CLASE_CONSUMO FROM MOVIMIENTO_KIT K "
            "LEFT JOIN PRODUCTO P ON P.CODIGO = K.CODIGO_CONCEPTO AND P.SUBCODIGO = K.SUBCODIGO "
            "WHERE K.NUMERO_FACTURA = :FACTURA AND K.TIPO_FACTURA = :TIPO ORDER BY K.CONSECUTIVO_M, K.CONSECUTIVO_KIT"),
        Factura);
    // The rows are copied into memory so that the transaction can end before they are walked.
    TClientDataSet kits;
    kits.CargarConsulta(q);
    tr.Commit();
    AgregarComponentesKit(captura_, kits, consecutivosKit);
}

// Returns false when the partial return has no dialog or the dialog is declined. By then the
// master row is already posted, the origin invoice set and the capture's detail and kits emptied,
// so a caller that gets false does not find the previous capture intact. An invoice without lines
// still returns true in the complete form.
bool TCargaFactura::Cargar() {
    CargarEncabezado();
    CargarFormasPago();

    TClientDataSet lineas;
    {
        // The transaction lasts only for this block. The lines stay in memory, so none is held
        // open while the dialog waits for the user.
        fb::Transaction tr(dia_);
        fb::Query q(dia_, tr);
        AbrirDeFactura(q, ConsultaLineasFactura(), Factura);
        lineas.CargarConsulta(q);
        tr.Commit();
    }

    captura_.FacturaOrigen = Factura.Numero;
    captura_.TipoFacturaOrigen = Factura.Tipo;
    TClientDataSet& detalle = captura_.CdsDetalle;
    detalle.DisableControls();
    captura_.CdsKit.DisableControls();
    // Its destructor enables the controls again on every way out from here on: the normal end, the
    // return after a declined dialog, or an exception.
    struct Habilitar {
        TCapturaVenta& c;
        ~Habilitar() {
            c.CdsDetalle.EnableControls();
            c.CdsKit.EnableControls();
        }
    } habilitar{captura_};
    // A row still being edited is discarded before the dataset is emptied.
    detalle.Cancel();
    detalle.EmptyDataSet();
    captura_.CdsKit.EmptyDataSet();

    // Holds the line numbers of the kits that really go back, for CargarKits. The lambda accepts
    // either dataset, since both have TIPO and CONSECUTIVO.
    QSet<int> kits;
    auto anotarKit = [&kits](const TDataSet& ds) {
        if (ds.FieldByName(QStringLiteral("TIPO")).AsString() == QLatin1String("K"))
            kits.insert(ds.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger());
    };
    // Mode 2 lets the user choose quantities; any other value returns the complete invoice.
    if (ModoDevolucion == 2) {
        CdsDevolucion.EmptyDataSet();
        for (lineas.First(); !lineas.Eof(); lineas.Next()) {
            CdsDevolucion.Append();
            // Fields are matched by name, so one that the query does not supply, such as
            // ADEVOLVER, is passed over.
            for (int i = 0; i < CdsDevolucion.FieldCount(); ++i) {
                TField& f = CdsDevolucion.Fields(i);
                if (const TField* o = lineas.FindField(f.FieldName()))
                    f.SetValue(o->Value());
            }
            // With this flag the dialog starts from returning everything left, and the user lowers
            // what stays with the customer.
            if (TieneDevParcial)
                CdsDevolucion.FieldByName(QStringLiteral("ADEVOLVER"))
                    .SetAsCurrency(Moneda::DesdeDouble(lineas.FieldByName(QStringLiteral("SALDO")).AsFloat()));
            CdsDevolucion.Post();
        }
        CdsDevolucion.First();
        // The dialog edits CdsDevolucion in place, and the loop below reads the quantities from
        // it. A dialog that was never assigned counts as declined.
        if (!DialogoParcial || !DialogoParcial(CdsDevolucion))
            return false;
        detalle.EmptyDataSet();
        for (CdsDevolucion.First(); !CdsDevolucion.Eof(); CdsDevolucion.Next()) {
            // Rows with nothing to return are left out, and their kits are not noted either. Of
            // three lines with quantities 2, 0 and 1, the first and third reach the capture.
            const Moneda a = CdsDevolucion.FieldByName(QStringLiteral("ADEVOLVER")).AsCurrency();
            if (a <= Moneda())
                continue;
            AgregarLineaDevuelta(captura_, CdsDevolucion, a.AVariant());
            anotarKit(CdsDevolucion);
        }
        // Day, month and two-digit year, six digits without separators.
        captura_.DiaOrigen = FechaElegida.toString(QStringLiteral("ddMMyy"));
        captura_.MarcaDevolucionParcial = true;
    } else {
        for (lineas.First(); !lineas.Eof(); lineas.Next()) {
            // Leaving out the quantity selects the complete form, with the invoice's amounts
            // negated as they are.
            AgregarLineaDevuelta(captura_, lineas);
            anotarKit(lineas);
        }
    }
    // Only the components of the kit lines returned: a kit is returned
    // whole or not at all.
    if (!kits.isEmpty())
        CargarKits(kits);
    return true;
}
