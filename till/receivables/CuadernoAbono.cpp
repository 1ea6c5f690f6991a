/*
 * Numbers, checks and saves a payment on a notebook and fills its printed receipt. Preparar must
 * run first: it picks the number and creates the header row and detail rows that the screen then
 * edits. Grabar turns those rows into the notebook movement and moves the counter inside the
 * caller's transaction, while GrabarTodo gives it one of its own. Modo decides which counter is
 * used and how it counts; Tercero decides the document type and the wording.
 */
#include "till/receivables/CuadernoAbono.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Error.h"
#include "platform/ParTransaccion.h"
#include "platform/Reloj.h"
#include "till/core/ConjuntosVenta.h"
#include "till/receivables/RecaudoCartera.h"
#include "till/tender/ReciboCaja.h"

using namespace datos;

namespace {

// Leaves a posted row with item 1 and value 0, the same row Grabar looks for when it stores the
// cash amount.
void FilaVacia(TDataSet& ds, int modalidad) {
    ds.Append();
    ds.FieldByName(QStringLiteral("MODALIDAD_PAGO")).SetAsInteger(modalidad);
    ds.FieldByName(QStringLiteral("ITEM")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(Moneda());
    ds.Post();
}

}  // namespace

TCuadernoAbono::TCuadernoAbono() {
    DefinirCdsMayorPago(CdsMayor);
    DefinirCdsModalidadPago(CdsModalidadPago);
    CdsImpresion.Name = QStringLiteral("CdsImpresion");
}

QString TCuadernoAbono::EtiquetaTipo() const {
    return Tercero == u'P' ? QStringLiteral("Tipo Comprob.:") : QStringLiteral("Tipo Recibo:");
}
QString TCuadernoAbono::EtiquetaNumero() const {
    return Tercero == u'P' ? QStringLiteral("Nro. Comprob.:") : QStringLiteral("Nro. Recibo:");
}
QString TCuadernoAbono::TextoNombre() const {
    if (HayArticulo())
        return QStringLiteral("Articulo a abonar: ") + TextoLinea;
    return (Tercero == u'P' ? QStringLiteral("PROVEEDOR: ") : QStringLiteral("CLIENTE: ")) + Nombre;
}
QString TCuadernoAbono::TextoSaldo1() const {
    if (HayArticulo())
        return QStringLiteral("Saldos: Pagos:") + FormatearImporte(Abonado.ADouble());
    return QStringLiteral("Saldos:  Pendiente ") + FormatearImporte(Saldos.Pendiente);
}
// With a layaway line the texts speak of the article instead of the notebook: a line worth 100
// with 30 already paid shows 70 here.
QString TCuadernoAbono::TextoSaldo2() const {
    if (HayArticulo())
        return QStringLiteral("A Pagar:") + FormatearImporte((ValorLinea - Abonado).ADouble());
    return QStringLiteral("En Mora: ") + FormatearImporte(Saldos.EnMora);
}
QString TCuadernoAbono::Recibo() const { return NumeroRecibo(TipoRecibo, Numero); }

void TCuadernoAbono::Preparar(fb::Transaction& tr) {
    TParTransaccion par(tr);
    const QString clase = Tercero == u'P' ? kTipoComprobanteEgreso : kTipoReciboCaja;
    // Pads the till to two digits, so till 3 with "RC" gives "RC03". Grabar later splits the
    // composed receipt into four characters of type and eight of number, so the type has to fill
    // exactly four.
    const QString dosDigitos = QStringLiteral("%1").arg(Caja, 2, 10, QLatin1Char('0'));
    if (Modo == u'A') {
        TConsecutivoDocumento fila = LeerConsecutivoDocumento(clase, tr);
        if (!fila.Existe) {
            fila = CrearConsecutivoRecibo(clase, tr);
            // Makes the new counter row permanent at once while the transaction stays open, so it
            // remains even if this payment is never saved.
            tr.CommitRetaining();
        }
        TipoRecibo = fila.Tipo.isEmpty() ? clase + dosDigitos : fila.Tipo;
        // The counter holds the next number to use.
        Numero = fila.Siguiente();
        Saldos =
            SaldoCuaderno(Almacen, Tercero, Identificacion, FechaDocumento, FechaDocumento, FechaDocumento, u'T', tr);
    } else {
        fb::Query q(tr.DB(), tr,
                    QStringLiteral("SELECT TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM CAJA WHERE CODIGO = :CAJA"));
        q.ParamByName(QStringLiteral("CAJA")).SetInteger(Caja);
        q.ExecQuery();
        // A missing CAJA row counts as no type and last number 0, so the first receipt is number
        // 1. With till 3, a blank type and last number 41, the screen shows RC03 and 00000042.
        const QString tipo = q.Eof() ? QString() : q.FieldAt(0).AsString().trimmed();
        const qint64 ultimo = q.Eof() ? 0 : qint64(CadenaANumero(q.FieldAt(1).AsString()));
        TipoRecibo = tipo.isEmpty() ? kTipoReciboCaja + dosDigitos : tipo;
        Numero = ultimo + 1;
    }
    NuevaFilaMayorPago(CdsMayor);
    CdsModalidadPago.Close();
    CdsModalidadPago.Open();
    // Each of the five means gets a row from the start, so a means the user never touches is still
    // present with value 0.
    for (int m = 1; m <= 5; ++m)
        FilaVacia(CdsModalidadPago, m);
    PrepararImpresion(tr);
}

void TCuadernoAbono::VaciarModalidad(int modalidad) {
    for (CdsModalidadPago.First(); !CdsModalidadPago.Eof();) {
        // Next runs only when nothing was deleted: a delete already brings the following row under
        // the cursor, and stepping again would skip it.
        if (CdsModalidadPago.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger() == modalidad)
            CdsModalidadPago.Delete();
        else
            CdsModalidadPago.Next();
    }
    FilaVacia(CdsModalidadPago, modalidad);
}

Moneda TCuadernoAbono::Total() const { return TotalMayorPago(CdsMayor); }

// Tells whether the receipt number is already on a notebook in db. Only a back office payment to a
// supplier looks in the supplier table, which keeps type and number apart: "CE0100000042" is
// sought as "CE01" and "00000042". The customer table is searched by the whole composed text.
bool TCuadernoAbono::Usado(fb::Database& db, fb::Transaction& tr, const QString& documento) const {
    fb::Query q(db, tr);
    if (Tercero == u'P' && Modo == u'A') {
        q.SetSQL(
            QStringLiteral("SELECT COUNT(*) FROM CUADERNO_PROVEEDORES WHERE TIPO_DOCUMENTO = :T AND "
                           "NUMERO_DOCUMENTO = :N"));
        q.ParamByName(QStringLiteral("T")).SetString(documento.left(4));
        q.ParamByName(QStringLiteral("N")).SetString(documento.mid(4, 8));
    } else {
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM CUADERNO_CLIENTES WHERE DOCUMENTO = :D"));
        q.ParamByName(QStringLiteral("D")).SetString(documento);
    }
    q.ExecQuery();
    return q.FieldAt(0).AsInteger() > 0;
}

// The order matters: the counter is locked before the duplicate check, and both early returns come
// before any database write. An exception passes through, so the caller must roll back what was
// written until then.
TCuadernoAbono::TResultado TCuadernoAbono::Grabar(fb::Transaction& tr, fb::Database* segunda) {
    TResultado r;
    // Posts an edit still open in the payment header, so that the total and the cash amount read
    // below include it.
    if (CdsMayor.State() != dsBrowse)
        CdsMayor.Post();
    const QString compuesto = Recibo();
    r.Documento = compuesto;
    if (!tr.InTransaction())
        tr.StartTransaction();
    fb::Database& principal = tr.DB();
    // Held until the save ends: another payment or a collection taking a
    // number waits for it, so both cannot write one receipt number.
    if (Modo == u'A')
        BloquearConsecutivoDocumento(Tercero == u'P' ? kTipoComprobanteEgreso : kTipoReciboCaja, tr);
    // The second database is queried only when it is given and differs from the main one, since
    // otherwise the same table would be searched twice.
    if (Usado(principal, tr, compuesto) ||
        (VerificarSegunda && segunda && segunda != &principal && Usado(*segunda, tr, compuesto))) {
        r.Resultado = Estado::Duplicado;
        return r;
    }
    const Moneda total = Total();
    // Tested after the duplicate check, so a number already in use is reported even when nothing
    // was typed.
    if (total == Moneda()) {
        r.Resultado = Estado::SinValor;
        return r;
    }
    // Cash has no details dialog, so its detail row is filled here from the header: 150.00 in
    // MODALIDAD1 becomes VALOR 150.00 in the row of means 1, item 1. The cursor stays on the row
    // found, or on the one just appended, and the edit below relies on that.
    const Moneda efectivo = CdsMayor.FieldByName(QStringLiteral("MODALIDAD1")).AsCurrency();
    if (efectivo > Moneda()) {
        CdsModalidadPago.SetIndexFieldNames(QStringLiteral("MODALIDAD_PAGO;ITEM"));
        bool hallado = false;
        for (CdsModalidadPago.First(); !CdsModalidadPago.Eof(); CdsModalidadPago.Next())
            if (CdsModalidadPago.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger() == 1 &&
                CdsModalidadPago.FieldByName(QStringLiteral("ITEM")).AsInteger() == 1) {
                hallado = true;
                break;
            }
        if (!hallado)
            FilaVacia(CdsModalidadPago, 1);
        CdsModalidadPago.Edit();
        CdsModalidadPago.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(efectivo);
        CdsModalidadPago.Post();
    }
    // Works on a copy, so the codes added below do not alter the opener's Articulo.
    TArticuloSeparado articulo = Articulo;
    const bool separado = Modo == u'C' && HayArticulo() && Detalle;
    if (separado) {
        // Puts the detail on the layaway line, whose fields the next calls read. A line that has
        // gone stops the save before it writes to the database.
        if (!Detalle->Locate(QStringLiteral("Consecutivo"), {Linea}))
            throw plataforma::Error(QStringLiteral("La línea del artículo separado ya no está en la venta."));
        GrabarArticuloSeparado(Almacen, Identificacion.section(u'-', 0, 0), articulo.Fecha, *Detalle, Caja, Turno,
                               Usuario, tr, false);
        articulo.Codigo = Detalle->FieldByName(QStringLiteral("Codigo_Concepto")).AsInteger();
        articulo.Subcodigo = Detalle->FieldByName(QStringLiteral("Subcodigo")).AsInteger();
    }
    // Keeps the part before the first hyphen: "12345-6" gives "12345", and text without a hyphen
    // is used whole.
    const QString tercero = Identificacion.section(u'-', 0, 0);
    // Handed to the save as a variable of its own because the number stored may differ from the
    // one shown. Everything after the save uses this value, and comparing it with compuesto sets
    // Cambiado.
    QString documento = compuesto;
    const QString concepto = Tercero == u'P' ? QStringLiteral("PAGO A PROVEEDOR") : QStringLiteral("ABONO DE CLIENTE");
    GrabarAbonoCuaderno(Modo, Almacen, Tercero, tercero, QDateTime(FechaDocumento, QTime(0, 0)), concepto, Caja, Turno,
                        Usuario, plataforma::Ahora(), total, documento, &CdsModalidadPago, articulo, separado, tr,
                        false);
    const QString tipo = documento.left(4);
    const qint64 numero = qint64(CadenaANumero(documento.mid(4, 8)));
    if (Modo == u'A') {
        // The shared counter holds the next number to use.
        AvanzarConsecutivoDocumento(tipo, numero, tr);
    } else {
        // The till's counter keeps the last number used, so the number goes in unchanged: after
        // saving 42 the row holds 42 and the next Preparar offers 43. Both databases get the same
        // update within tr, which keeps their counters equal.
        std::vector<fb::Database*> cajas{&principal};
        if (segunda && segunda != &principal)
            cajas.push_back(segunda);
        for (fb::Database* db : cajas) {
            fb::Query u(*db, tr,
                        QStringLiteral("UPDATE CAJA SET TIPO_DOCUMENTO = :T, NUMERO_DOCUMENTO = :N WHERE CODIGO = :C"));
            u.ParamByName(QStringLiteral("T")).SetString(tipo.trimmed());
            u.ParamByName(QStringLiteral("N")).SetString(documento.mid(4, 8));
            u.ParamByName(QStringLiteral("C")).SetInteger(Caja);
            u.ExecQuery();
        }
    }
    r.Resultado = Estado::Grabado;
    r.Cambiado = documento != compuesto;
    r.Documento = documento;
    return r;
}

// The value the lambda returns decides the commit: Duplicado and SinValor give false, so neither
// leaves anything stored. The result is captured by reference to reach the caller either way.
TCuadernoAbono::TResultado TCuadernoAbono::GrabarTodo(fb::Database& principal, fb::Database* segunda) {
    TResultado r;
    GrabarEnTransaccion(principal, segunda, [&](fb::Transaction& tr) {
        r = Grabar(tr, segunda);
        return r.Resultado == Estado::Grabado;
    });
    return r;
}

// Meant for a result of Grabado; the stored number is named only when it differs from the one the
// user saw.
QString TCuadernoAbono::Pregunta(const TResultado& r) const {
    const QString imprimir = QStringLiteral("¿Le gustaria imprimir el recibo?");
    if (Tercero == u'P') {
        if (!r.Cambiado)
            return QStringLiteral("Pago a proveedor fue efectuado con exito. ") + imprimir;
        return QStringLiteral(
                   "Este número de comprobante ya fue utilizado por otra operación.\n"
                   "El comprobante fue guardado con el número ") +
               r.Documento + u'\n' + imprimir;
    }
    if (!r.Cambiado)
        return QStringLiteral("Abono a cliente fue efectuado con exito. ") + imprimir;
    return QStringLiteral(
               "Este número de recibo ya fue utilizado por otra operación.\n"
               "El recibo fue guardado con el número ") +
           r.Documento + u'\n' + imprimir;
}

// This list has to include the variables that LlenarImpresion sets by number, 24 and 303 to 311,
// besides those of the receipt's heading.
void TCuadernoAbono::PrepararImpresion(fb::Transaction& tr) {
    PrepararImpresionRecibo(Formato, {7, 8, 9, 10, 11, 14, 15, 24, 303, 304, 305, 306, 307, 308, 309, 310, 311},
                            CdsImpresion, {}, nullptr, tr);
}

void TCuadernoAbono::LlenarImpresion() {
    if (!CdsImpresion.Active())
        return;
    // Drops the row of an earlier fill, so the set holds a single receipt.
    CdsImpresion.EmptyDataSet();
    CdsImpresion.Append();
    PonerEncabezadoRecibo(CdsImpresion, NombreAlmacen, Nit, Ciudad, Telefonos, Direccion, Identificacion, Nombre);
    // The receipt's own date, which the layout's variable names.
    PonerVariable(CdsImpresion, 24, FechaDocumento.toString(QStringLiteral("dd/MM/yyyy")));
    const Moneda pendiente = Moneda::DesdeDouble(Saldos.Pendiente);
    const Moneda total = Total();
    PonerVariable(CdsImpresion, 303, TextoImporteRecibo(pendiente));
    // Means i goes to variable 303 + i: cash to 304, the fifth means to 308.
    for (int i = 1; i <= 5; ++i)
        PonerVariable(CdsImpresion, 303 + i,
                      TextoImporteRecibo(CdsMayor.FieldByName(QStringLiteral("MODALIDAD%1").arg(i)).AsCurrency()));
    // The total is given under two variables, 309 and 311.
    PonerVariable(CdsImpresion, 309, TextoImporteRecibo(total));
    PonerVariable(CdsImpresion, 311, TextoImporteRecibo(total));
    PonerVariable(CdsImpresion, 310, TextoImporteRecibo(pendiente >= Moneda() ? pendiente - total : total + pendiente));
    CdsImpresion.Post();
}
