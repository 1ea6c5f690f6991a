/*
 * Gives the text of one attribute of an electronic document, as the provider's mapping rows
 * prescribe. ValorAtributo finds the row for an element and attribute, reads the raw value from
 * the source it names, converts currency where flagged and passes the result through
 * AplicarFormato, which may look it up in station tables. ValorDatoAdicional takes its data from
 * another configuration table but ends in the same formatter. TEstadoFE carries the cached
 * mapping, the tax and note positions, the line bookmarks and the document currency between calls.
 * Certain attribute positions advance those cursors, so attributes must be requested in order and
 * once each.
 */
#include "till/einvoice/AtributosFE.h"

#include "common/AdquirienteDian.h"
#include "common/DataSet.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Reloj.h"
#include "till/core/TransaccionesCaja.h"
#include "till/einvoice/ConfiguracionFE.h"

#include <cmath>
#include <limits>

namespace {

// The text as a number ('.' decimals, blanks around); raises ErrorConversion.
double LeerNumero(const QString& texto) {
    bool ok = false;
    // An empty text fails the conversion too, so a missing amount must arrive as "0" or be kept
    // away from this function.
    const double valor = texto.trimmed().toDouble(&ok);
    if (!ok)
        throw ErrorConversion(QStringLiteral("'%1' no es un valor numérico válido.").arg(texto));
    return valor;
}

// "table;key;column" cut as the configuration writes it: the first ";" from
// the second character, the next from two characters after it; the column
// is at most 100 characters.
struct Patron {
    QString tabla;
    QString clave;
    QString columna;
};

// Positions count from 1 and 0 means not found. In "SERVICIO;CODIGO;PRODUCT_TYPE" p1 is 9 and p2
// is 16, so left(8) gives the table, mid(9, 6) the key and mid(16, 100) the column. With a
// separator lacking, the parts that depend on it stay empty.
Patron CortarPatron(const QString& patron) {
    const qint16 p1 = PosicionDesde(patron, QStringLiteral(";"), 2);
    const qint16 p2 = p1 == 0 ? 0 : PosicionDesde(patron, QStringLiteral(";"), qint16(p1 + 2));
    Patron p;
    p.tabla = p1 == 0 ? QString() : patron.left(p1 - 1);
    p.clave = p2 == 0 ? QString() : patron.mid(p1, p2 - p1 - 1);
    p.columna = p2 == 0 ? QString() : patron.mid(p2, 100);
    return p;
}

// The first column of the first row of "select column from table where
// key = :VAL" (or two keys), empty when there is none. Every name goes
// through the identifier check before anything is prepared.
QString Buscar(fb::Transaction& tr, const QString& tabla, const QString& columna, const QString& clave1,
               const QString& valor1, const QString& clave2 = {}, const QString& valor2 = {}) {
    fb::Database& db = tr.DB();
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :VAL1")
                      .arg(fb::NombreConfigurado(db, columna), fb::NombreConfigurado(db, tabla),
                           fb::NombreConfigurado(db, clave1));
    // The second condition depends on the key name being null, not on its value, so a two-key
    // search with an empty second value still filters on it.
    if (!clave2.isNull())
        sql += QStringLiteral(" AND %1 = :VAL2").arg(fb::NombreConfigurado(db, clave2));
    fb::Query q(db, tr, sql);
    q.ParamByName(QStringLiteral("VAL1")).SetString(valor1);
    if (!clave2.isNull())
        q.ParamByName(QStringLiteral("VAL2")).SetString(valor2);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldAt(0).AsString();
}

// An empty set reads as class 0, which lets callers compare classes without checking first for a
// current line.
qint32 ClaseLinea(const datos::TDataSet& lineas) {
    return lineas.IsEmpty() ? 0 : lineas.FieldByName(QStringLiteral("CLASE")).AsInteger();
}

// The product code of a service line by its SERVICIO.PRODUCT_TYPE: "999" as
// it reads, "001" UNSPSC, "010" GTIN, "020" tariff heading. The column comes
// from this fixed table, never from the row.
QString CodigoProductoServicio(qint32 servicio, fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT PRODUCT_TYPE, CODE_UNSPSC, CODE_GTIN, CODE_TARIFF_HEADING FROM SERVICIO "
                               "WHERE CODIGO = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(servicio);
    q.ExecQuery();
    // A service that is not found leaves the type empty and ends in the same error as an unknown
    // type, so a wrong code stops the build instead of sending a blank product code.
    const QString tipo = q.Eof() ? QString() : q.FieldAt(0).AsString().trimmed();
    if (tipo == u"999")
        return tipo;
    if (tipo == u"001")
        return q.FieldAt(1).AsString();
    if (tipo == u"010")
        return q.FieldAt(2).AsString();
    if (tipo == u"020")
        return q.FieldAt(3).AsString();
    throw plataforma::Error(QStringLiteral("El servicio %1 no tiene un tipo de producto (PRODUCT_TYPE) conocido: '%2'.")
                                .arg(servicio)
                                .arg(tipo));
}

// A date among the additional data: written "dd/mm/yyyy", "dd-mm-yyyy"
// or "yyyy-mm-dd" becomes its day number; other texts stay as they are.
QString FechaDatoAdicional(QString valor) {
    valor.replace(u'/', u'-');
    if (!valor.contains(u'-') || valor.size() != 10)
        return valor;
    const QStringList partes = valor.split(u'-');
    // The position of the first hyphen, counted from 1, tells the order of the parts: "05-03-2024"
    // gives 3, so the day comes first, while "2024-03-05" gives 5, so the year does.
    const qsizetype guion = valor.indexOf(u'-') + 1;
    const bool diaPrimero = guion == 2 || guion == 3;
    // A part that is absent takes its default, but one that is present and not a whole number
    // raises. A ten-character text with a hyphen and letters is therefore an error, not a text
    // passed through.
    auto parte = [&partes](int i, int defecto) {
        if (i >= partes.size())
            return defecto;
        bool ok = false;
        const int n = partes[i].toInt(&ok);
        if (!ok)
            throw ErrorConversion(QStringLiteral("'%1' no es un número de fecha válido.").arg(partes[i]));
        return n;
    };
    const int dia = diaPrimero ? parte(0, 1) : parte(2, 1);
    const int mes = parte(1, 1);
    const int ano = diaPrimero ? parte(2, 1900) : parte(0, 1900);
    // The parts are narrowed to 16 bits below, so a larger number would wrap into a different
    // date. "1-2-345678" has a year beyond 65535 and yields day number 0, which the date format
    // turns into an empty text.
    auto cabe = [](int n) { return n >= 0 && n <= 65535; };
    const qint32 numero =
        cabe(dia) && cabe(mes) && cabe(ano) ? CodificarFechaPeriodo(quint16(ano), quint16(mes), quint16(dia)) : 0;
    return QString::number(numero);
}

using Mapeo = TMapeoFE;

// The row of (element, attribute) among the provider's rows of the method,
// which are read on the first attribute of a build: a build walks thousands
// of attributes over a few dozen rows.
Mapeo LeerMapeo(const TDocumentoFE& d, const QString& elemento, const QString& atributo, qint16 metodo) {
    TMapeosFE& mapeos = d.Estado.Mapeos;
    // The cache holds the rows of one provider and one method; a change in either rereads them
    // all. Changes made to the table during a build are not seen while both stay the same.
    if (!mapeos.Leidos || mapeos.Proveedor != d.Proveedor || mapeos.Metodo != metodo) {
        fb::Query q(d.Comun.DB(), d.Comun,
                    QStringLiteral("SELECT FOD_ETIQUETA, FOD_ATRIBUTO, FOD_DATASET, FOD_CAMPO, FOD_FORMATO, "
                                   "FOD_ES_MONEDA FROM FEL_ORG_DATOS "
                                   "WHERE FOD_COD_PROVEEDOR = :PROVEEDOR AND FOD_COD_METODO = :METODO"));
        q.ParamByName(QStringLiteral("PROVEEDOR")).SetInteger(d.Proveedor);
        q.ParamByName(QStringLiteral("METODO")).SetInteger(metodo);
        mapeos.Filas.clear();
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            Mapeo m;
            m.Fuente = q.FieldAt(2).AsString();
            m.Campo = q.FieldAt(3).AsString();
            m.Formato = q.FieldAt(4).AsString();
            m.EsMoneda = qint16(q.FieldAt(5).AsInteger());
            mapeos.Filas.insert(TMapeosFE::Clave(q.FieldAt(0).AsString(), q.FieldAt(1).AsString()), m);
        }
        // The cache is marked as read for this provider and method only after the loop has ended.
        mapeos.Leidos = true;
        mapeos.Proveedor = d.Proveedor;
        mapeos.Metodo = metodo;
    }
    // A pair with no row gives a default mapping instead of an error. Its empty source matches no
    // branch of ValorAtributo, so the attribute comes out empty unless a special case there
    // supplies it.
    return mapeos.Filas.value(TMapeosFE::Clave(elemento, atributo));
}

// Reads a header value: a field, or a signed sum when the mapping lists several with ";".
// Conversion comes before the special attributes, so a row flagged as currency needs a valid
// number and rate even where the value is then replaced.
QString ValorMaestro(TDocumentoFE& d, const Mapeo& m, const QString& atributo) {
    datos::TDataSet& maestro = d.Maestro;
    const double tasa = maestro.FieldByName(QStringLiteral("TASA_CAMBIO")).AsFloat();
    QString valor = m.Campo.contains(u';') ? SumarCampos(maestro, m.Campo) : datos::Texto(maestro, m.Campo);
    valor = ConvertirMoneda(valor, m.EsMoneda, tasa);
    auto prefijo = [&] {
        return ObtenerPrefijoDocumento(datos::Texto(maestro, QStringLiteral("PREFIJO")), d.Estacion,
                                       qint16(maestro.FieldByName(QStringLiteral("MODULO")).AsInteger()),
                                       qint16(maestro.FieldByName(QStringLiteral("CLASE")).AsInteger()));
    };
    if (atributo == u"FolioInterno") {
        // The first four characters are a padded prefix whose trailing blanks are dropped before
        // the number is joined: "FV  000123" becomes "FV000123".
        QString cabeza = valor.left(4);
        while (cabeza.endsWith(u' '))
            cabeza.chop(1);
        return cabeza + valor.mid(4, 40);
    }
    if (atributo == u"Serie")
        return prefijo();
    // Cuts off as many characters as the prefix has, without comparing them, so the field must
    // begin with that same prefix.
    if (atributo == u"FolioFiscal")
        return valor.mid(prefijo().size(), 40);
    // Under contingency 1 the document type is no longer taken from the mapped field: "06" is kept
    // and every other type goes out as "07".
    if (atributo == u"TipoDeComprobante" && d.Contingencia == 1)
        return datos::Texto(maestro, QStringLiteral("TIPO_FACT_ELECT")) == u"06" ? QStringLiteral("06")
                                                                                 : QStringLiteral("07");
    return valor;
}

// Reads a value of the current line and may also move the line set, so the order of the calls
// matters. Sums, the line counter, "&" pairs and the service reference are tried before the plain
// field.
QString ValorLinea(TDocumentoFE& d, const Mapeo& m, const QString& atributo, int indice) {
    datos::TDataSet& lineas = d.Lineas;
    TEstadoFE& e = d.Estado;
    const double tasa = d.Maestro.FieldByName(QStringLiteral("TASA_CAMBIO")).AsFloat();
    const qint32 clase = ClaseLinea(lineas);
    QString valor;
    if (clase == kLineaProducto || clase == kLineaServicio) {
        // A field written "A&B" gives both values joined by "&", for instance "120&3".
        // BuscarRelacion splits that text again to search by two keys.
        const qsizetype y = m.Campo.indexOf(u'&');
        if (m.Campo.contains(u';'))
            valor = ConvertirMoneda(SumarCampos(lineas, m.Campo), m.EsMoneda, tasa);
        else if (m.Campo == u"Consecutivo")
            valor = QString::number(e.ContadorLineas);
        else if (y >= 0)
            valor = datos::Texto(lineas, m.Campo.left(y)) + u'&' + datos::Texto(lineas, m.Campo.mid(y + 1, 200));
        else if (m.Campo == u"REFERENCIA" && clase == kLineaServicio)
            valor =
                CodigoProductoServicio(lineas.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger(), d.Estacion);
        else
            valor = ConvertirMoneda(datos::Texto(lineas, m.Campo), m.EsMoneda, tasa);
    } else if (EsLineaTexto(clase)) {
        if (atributo == u"Comentarios")
            valor = datos::Texto(lineas, QStringLiteral("TEXTO"));
        // A text line is used up by a single attribute, whichever it is; only Comentarios takes
        // its text, the others come out empty.
        lineas.Next();
    }
    // After the 21st attribute of an item the walk goes on to the next line;
    // the tax and additional-data elements of the item come back to this one
    // through the bookmarks.
    if (indice == 20 && !lineas.IsEmpty() && !EsLineaTexto(ClaseLinea(lineas))) {
        // The bookmark of this line must be taken before Next, and the other one only after
        // SiguienteLineaValida has settled where the walk resumes. The value of this attribute has
        // already been read, so the move does not affect it.
        e.LineaActual = lineas.GetBookmark();
        lineas.Next();
        SiguienteLineaValida(lineas, e);
        e.LineaSiguiente = lineas.GetBookmark();
    }
    return valor;
}

}  // namespace

// Debit notes share the mapping rows of credit notes, so a change to those rows affects both kinds
// of document. Other methods keep their own.
qint16 MetodoMapeo(const QString& estandar) {
    const qint16 metodo = MetodoEstandarDian(estandar);
    if (metodo == kMetodoNotaDebito)
        return kMetodoNotaCredito;
    return metodo;
}

// Drops characters below code 32, line breaks and tabs included, without putting a blank in their
// place: two words parted only by a line break end up joined.
QString QuitarCaracteresControl(const QString& texto) {
    QString limpio;
    limpio.reserve(texto.size());
    for (QChar c : texto)
        if (c.unicode() >= 32)
            limpio += c;
    return limpio;
}

// Adds the fields of a ";" list, subtracting those with a leading "-": "A;-B" with 100 and 15
// gives 85. Empty pieces are skipped and only blanks at the end of the list are removed, so blanks
// around a name would become part of it.
QString SumarCampos(const datos::TDataSet& datos, const QString& lista) {
    QString texto = lista;
    while (texto.endsWith(u' '))
        texto.chop(1);
    Moneda total;
    for (QString pieza : texto.split(u';', Qt::SkipEmptyParts)) {
        const bool resta = pieza.startsWith(u'-');
        if (resta)
            pieza.remove(0, 1);
        // The sign has been taken off by now, so the replaced name keeps its effect on the total.
        // Any piece containing this text reads VALOR_RETEFUENTE instead.
        if (pieza.contains(QStringLiteral("QV_VR_RTE_FTE")))
            pieza = QStringLiteral("VALOR_RETEFUENTE");
        const Moneda valor = datos.FieldByName(pieza).AsCurrency();
        total = resta ? total - valor : total + valor;
    }
    return total.ATexto();
}

// Turns an amount into the document's currency by dividing by the rate: 10000 at a rate of 4000
// gives 2.5. Only flag 1 converts; any other returns the text untouched, so neither a rate of 0
// nor a text that is not a number matters there.
QString ConvertirMoneda(const QString& texto, qint16 esMoneda, double tasa) {
    if (esMoneda != 1)
        return texto;
    if (tasa == 0)
        throw ErrorConversion(QStringLiteral("La tasa de cambio del documento es 0."));
    return FloatToStr(RedondearA(-6, LeerNumero(texto) / tasa));
}

QString CampoImpuestoDocumento(const TEstadoFE& estado, const QString& clave) {
    const TTaxes& impuestos = estado.ImpuestosDocumento.Impuestos;
    const qint32 i = estado.ImpuestosDocumento.Indice;
    // Past the last tax the index stands on no tax at all: the values of a
    // document without taxes, never memory beyond the list.
    if (i < 0 || size_t(i) >= impuestos.size()) {
        // The numeric keys need "0" and not an empty text, because ConvertirMoneda raises on an
        // empty amount.
        static const QStringList ceros{QStringLiteral("iBaseValue"), QStringLiteral("iValue"),
                                       QStringLiteral("iPercentage"), QStringLiteral("iBaseUnit"),
                                       QStringLiteral("iBaseQuantity")};
        if (ceros.contains(clave))
            return QStringLiteral("0");
        return clave == u"iVatRate" ? QStringLiteral("T") : QString();
    }
    const TTaxRecord& impuesto = impuestos[size_t(i)];
    // The flag is required by the call but not used here: an unknown key returns whatever
    // CampoImpuesto gives, whereas CampoImpuestoLinea replaces it with "0".
    bool conocida = false;
    return CampoImpuesto(impuesto, clave, conocida);
}

// Reads the first tax still pending for entry k. QuitarImpuestoLinea removes it once its
// attributes are written, which brings the next tax to the front; with none left, or k at -1, each
// key reads "0".
QString CampoImpuestoLinea(const TEstadoFE& estado, const QString& clave, int k) {
    if (k < 0 || k >= int(estado.ImpuestosLineas.size()) || estado.ImpuestosLineas[size_t(k)].Impuestos.empty())
        return QStringLiteral("0");
    bool conocida = false;
    const QString valor = CampoImpuesto(estado.ImpuestosLineas[size_t(k)].Impuestos.front(), clave, conocida);
    return conocida ? valor : QStringLiteral("0");
}

void QuitarImpuestoLinea(TEstadoFE& estado, int k) {
    if (k < 0 || k >= int(estado.ImpuestosLineas.size()))
        return;
    // Only the tax is erased, never the entry of the line, so the positions found by
    // IndiceImpuestosLinea stay valid for the other lines.
    TTaxes& impuestos = estado.ImpuestosLineas[size_t(k)].Impuestos;
    if (!impuestos.empty())
        impuestos.erase(impuestos.begin());
}

// In this list Indice holds the CONSECUTIVO of the line the taxes belong to, unlike in
// ImpuestosDocumento, where it is the reading position. The result -1 is accepted by the functions
// that take k.
int IndiceImpuestosLinea(const TEstadoFE& estado, qint32 consecutivo) {
    for (size_t i = 0; i < estado.ImpuestosLineas.size(); ++i)
        if (estado.ImpuestosLineas[i].Indice == consecutivo)
            return int(i);
    return -1;
}

// The note index starts at 0 but is written from 1. Past the last note the text comes out empty,
// not as an error.
QString ValorNota(const TEstadoFE& estado, const QString& clave) {
    const TNotesInfo& n = estado.NotasDocumento;
    if (clave == u"iIndex")
        return QString::number(n.Indice + 1);
    if (clave == u"iNote")
        return n.Notas.value(n.Indice);
    return {};
}

// Only the first letter of the class counts. An empty class is looked up as a blank, since at(0)
// needs at least one character.
QString CodigoIdentificacionDian(const QString& clase) {
    // C, O and any other letter the DIAN table lacks stand for a citizen's card.
    const QString codigo = CodigoTipoIdentidadDian(clase.isEmpty() ? QChar(u' ') : clase.at(0));
    return codigo.isEmpty() ? QStringLiteral("13") : codigo;
}

QString BuscarEnTabla(const QString& valor, const QString& campo, const QString& patron, fb::Transaction& estacion,
                      TEstadoFE& estado) {
    QString resultado;
    // An empty currency means pesos and an empty payment form means cash, so neither needs a row
    // in the station tables.
    if (campo == u"CODIGO_MONEDA" && valor.isEmpty())
        resultado = QStringLiteral("COP");
    else if (campo == u"FORMA_PAGO" && valor.isEmpty())
        return QStringLiteral("CONTADO");
    else {
        const Patron p = CortarPatron(patron);
        resultado = Buscar(estacion, p.tabla, p.columna, p.clave, valor);
    }
    // The currency found is kept for the amounts in words, which append it in AplicarFormato. The
    // currency attribute must therefore be formatted before those amounts.
    if (campo == u"CODIGO_MONEDA")
        estado.MonedaDocumento = resultado;
    return resultado;
}

QString BuscarRelacion(const QString& valor, const QString& campo, const QString& patron, qint32 dia,
                       const QString& atributo, fb::Transaction& estacion, TEstadoFE& estado) {
    Patron p = CortarPatron(patron);
    // Tables kept by year are written with "%d", filled with the year of the document and not the
    // current one: "CCMA%d" on a 2024 document reads CCMA2024.
    p.tabla.replace(QStringLiteral("%d"), QString::number(PartesFechaPeriodo(dia).ano));
    QString clave2;
    QString valor1 = valor;
    QString valor2;
    const qsizetype y = p.clave.indexOf(u'&');
    if (y >= 0) {
        clave2 = p.clave.mid(y + 1);
        p.clave = p.clave.left(y);
        // Key and value are split at their first "&" and matched by position: key "A&B" with value
        // "120&3" searches A = 120 and B = 3. A value without "&" leaves the second one empty, and
        // the search still filters on it.
        const qsizetype yv = valor.indexOf(u'&');
        valor1 = yv < 0 ? valor : valor.left(yv);
        valor2 = yv < 0 ? QString() : valor.mid(yv + 1, 200);
    }
    auto buscar = [&](const QString& columna) {
        return Buscar(estacion, p.tabla, columna, p.clave, valor1, clave2, clave2.isNull() ? QString() : valor2);
    };
    QString resultado = buscar(p.columna);
    // What follows translates customer data only; for any other field the column goes out as it
    // was found.
    if (campo != u"CODIGO_TERCERO")
        return resultado;
    const QString columna = p.columna.toUpper();
    if (columna == u"NATURALEZA") {
        const QString naturaleza = buscar(QStringLiteral("NATURALEZA"));
        // The stored "0" goes out as "2" and an empty result as "1"; other values stay as they
        // are.
        if (naturaleza.isEmpty())
            return QStringLiteral("1");
        return naturaleza == u"0" ? QStringLiteral("2") : naturaleza;
    }
    if (columna == u"CIUDAD") {
        // The customer row holds only the city code, so a second search in CIUDAD gives the column
        // the attribute asks for. The field name is passed empty to keep the currency and payment
        // defaults of BuscarEnTabla out of it.
        auto ciudad = [&](const char* columnaCiudad) {
            return BuscarEnTabla(resultado, QString(),
                                 QStringLiteral("CIUDAD;CIU_CODIGO_DANE;") + QLatin1String(columnaCiudad), estacion,
                                 estado);
        };
        if (atributo == u"Departamento")
            return ciudad("CIU_NOMBRE_DEPARTAMENTO");
        if (atributo == u"Ciudad")
            return ciudad("CIU_NOMBRE");
        if (atributo == u"codigoDepartamento")
            return ciudad("CIU_CODIGO_DEPARTAMENTO");
        if (atributo == u"codigoMunicipio")
            return ciudad("CIU_CODIGO_DANE");
        if (atributo == u"Pais")
            return QStringLiteral("CO");
        return resultado;
    }
    if (columna == u"CLASE" || columna == u"TYPE_IDENTIFICATION")
        return CodigoIdentificacionDian(resultado);
    return resultado;
}

// A format is a three-digit code, one separator and a pattern from the fifth character on:
// "003|##0.00" is code 3 with "##0.00". An empty format or an unknown code only strips control
// characters and outer blanks.
QString AplicarFormato(const QString& valor, const QString& campo, const QString& formato, qint32 dia,
                       fb::Transaction& estacion, const QString& atributo, TEstadoFE& estado) {
    QString resultado = QuitarCaracteresControl(valor);
    if (!formato.isEmpty()) {
        bool ok = false;
        const int codigo = formato.left(3).toInt(&ok);
        if (!ok)
            throw ErrorConversion(QStringLiteral("'%1' no es un código de formato válido.").arg(formato.left(3)));
        const QString patron = formato.mid(4, 200);
        switch (codigo) {
        case 1: resultado = resultado.trimmed(); break;
        case 2: {
            bool entero = false;
            const qint64 numero = resultado.trimmed().toLongLong(&entero);
            // The value is a day number. Empty, zero or negative means no date and gives an empty
            // text, while a text that is not a whole number, or one too large for 32 bits, gives
            // "N/A" without stopping the build.
            if (resultado.trimmed().isEmpty() || (entero && numero <= 0))
                resultado.clear();
            else if (!entero || numero > std::numeric_limits<qint32>::max())
                resultado = QStringLiteral("N/A");
            else
                try {
                    // The stored number has no time of day, so a pattern that shows hours prints
                    // the current time.
                    resultado =
                        FormatDateTime(patron, QDateTime(PeriodoAFecha(qint32(numero)), plataforma::Ahora().time()));
                } catch (const plataforma::Error&) {
                    resultado = QStringLiteral("N/A");
                }
            break;
        }
        case 3:
            // An empty value is left alone because LeerNumero would raise on it.
            if (resultado.isEmpty())
                break;
            if (patron.startsWith(u'L'))
                resultado = ValorEnLetras(resultado, {}, {}, false) + estado.MonedaDocumento;
            else
                resultado = FormatFloat(patron, std::fabs(LeerNumero(resultado)));
            break;
        case 4: resultado = BuscarEnTabla(resultado, campo, patron, estacion, estado); break;
        case 5: resultado = BuscarRelacion(resultado, campo, patron, dia, atributo, estacion, estado); break;
        case 6: resultado = patron; break;
        case 7: {
            // Each part formats the same original value and the results are joined:
            // "007|006|NIT&001|" on "900" gives "NIT" and "900", hence "NIT900". Parts are trimmed
            // one by one, so blanks at their ends are lost. As "&" separates the parts, a two-key
            // relation cannot be nested here.
            const QString base = resultado;
            resultado.clear();
            for (const QString& parte : patron.split(u'&'))
                resultado += AplicarFormato(base, campo, parte, dia, estacion, atributo, estado);
            break;
        }
        default: break;
        }
    }
    return resultado.trimmed();
}

// Gives the query of a configured data code, or an empty text when the code does not exist for
// this class of line. The parameter names tell ValorDatoAdicional what to bind: KEY for a single
// key, COD and SUB for product and subcode.
QString ConsultaDatoAsociado(qint32 codigo, quint16 ano, qint32 claseLinea) {
    const QString a = QString::number(ano);
    switch (codigo) {
    case 1: return QStringLiteral("SELECT DOC_FUENTE FROM COTRXXXX WHERE DOC_FUENTE <> '' AND DOCUMENTO = :KEY");
    case 2:
        return QStringLiteral(
            "SELECT N.DESCRIPCION_CORTA FROM COTRXXXX C JOIN NEMAXXXX N "
            "ON C.CODIGO_NEGOCIO = N.CODIGO WHERE C.DOCUMENTO = :KEY");
    case 3: return QStringLiteral("SELECT FECHA_VENCE FROM FAMAXXXX WHERE DOCUMENTO = :KEY");
    case 4: return QStringLiteral("SELECT TASA_CAMBIO FROM FAMAXXXX WHERE DOCUMENTO = :KEY");
    default: break;
    }
    // The range test protects the array index below: 1001 reads LIBRE1 and 1004 reads ZONA.
    if (codigo >= 1001 && codigo <= 1004) {
        static const char* const columnas[] = {"LIBRE1", "LIBRE2", "GRUPO", "ZONA"};
        return QStringLiteral("SELECT %1 FROM CCMA%2 WHERE CODIGO = :KEY")
            .arg(QLatin1String(columnas[codigo - 1001]), a);
    }
    // Codes 2002 to 2004 mean different columns for a product and for any other line, so the class
    // decides. From 2004 on the number is the code less 2003: 2004 gives CARACTERISTICA1 and 2013
    // gives CARACTERISTICA10.
    if (claseLinea == kLineaProducto && codigo >= 2001 && codigo <= 2013) {
        QString columna;
        if (codigo == 2001)
            columna = QStringLiteral("CODIGO_BARRAS");
        else if (codigo == 2002)
            columna = QStringLiteral("REFERENCIA");
        else if (codigo == 2003)
            columna = QStringLiteral("SUBSTRING(NOMBRE_LARGO FROM 1 FOR 200)");
        else
            columna = QStringLiteral("CARACTERISTICA%1").arg(codigo - 2003);
        return QStringLiteral("SELECT %1 FROM INMA%2 WHERE CODIGO = :COD AND SUBCODIGO = :SUB").arg(columna, a);
    }
    if (claseLinea != kLineaProducto && codigo >= 2002 && codigo <= 2004) {
        static const char* const columnas[] = {"CODIGO", "NOMBRE", "CARACTERISTICA"};
        return QStringLiteral("SELECT %1 FROM FASEXXXX WHERE CODIGO = :KEY")
            .arg(QLatin1String(columnas[codigo - 2002]));
    }
    return {};
}

// Finds the configured datum, builds its key from the header or the current line, and reads it
// from a table column (kind 0) or from the answer to a question (kind 1). Without configuration,
// or with no row found, the value is empty.
QString ValorDatoAdicional(const QString& elemento, const QString& atributo, qint32 proveedor, qint16 metodo,
                           datos::TDataSet& lineas, datos::TDataSet& maestro, fb::Transaction& estacion,
                           TEstadoFE& estado) {
    fb::Database& db = estacion.DB();
    // If several rows match the element, the one with the lowest FDA_TIPO wins.
    fb::Query fila(db, estacion,
                   QStringLiteral("SELECT FIRST 1 FDA_TIPO, FDA_TIPO_DATO, FDA_DATO_ASOCIADO, FDA_FORMATO "
                                  "FROM FEL_DATOS_ADICIONALES WHERE FDA_COD_PROVEEDOR = :PROVEEDOR "
                                  "AND FDA_COD_METODO = :METODO AND FDA_ETIQUETA = :ETIQUETA "
                                  "AND FDA_ELEMENTO = :ELEMENTO ORDER BY FDA_TIPO"));
    fila.ParamByName(QStringLiteral("PROVEEDOR")).SetInteger(proveedor);
    fila.ParamByName(QStringLiteral("METODO")).SetInteger(metodo);
    fila.ParamByName(QStringLiteral("ETIQUETA")).SetString(elemento);
    fila.ParamByName(QStringLiteral("ELEMENTO")).SetString(atributo);
    fila.ExecQuery();
    if (fila.Eof())
        return {};
    const qint32 tipo = fila.FieldAt(0).AsInteger();
    const qint32 tipoDato = fila.FieldAt(1).AsInteger();
    const qint32 asociado = fila.FieldAt(2).AsInteger();
    const qint32 formato = fila.FieldAt(3).AsInteger();
    fila.Close();

    const qint32 claseLinea = ClaseLinea(lineas);
    QVariant clave;
    QVariant clave2;
    auto documento = [&] { return QVariant(datos::Texto(maestro, QStringLiteral("DOCUMENTO"))); };
    // The type sets the level of the key: 1 is the document, 2 the customer and 3 the line.
    // Answers are stored by document, so any kind other than 0 uses the document number even for
    // customer and line data.
    if (tipo == 1)
        clave = documento();
    else if (tipo == 2)
        clave =
            tipoDato != 0 ? documento() : QVariant(maestro.FieldByName(QStringLiteral("CODIGO_TERCERO")).AsInteger());
    else if (tipo == 3) {
        if (tipoDato != 0) {
            clave = documento();
            clave2 = lineas.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
        } else if (claseLinea == kLineaProducto) {
            clave = lineas.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger();
            clave2 = lineas.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger();
        } else if (claseLinea == kLineaServicio)
            clave = lineas.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger();
    }

    const qint32 dia = maestro.FieldByName(QStringLiteral("FECHA")).AsInteger();
    QString valor;
    if (tipoDato == 0) {
        const QString sql = ConsultaDatoAsociado(asociado, PartesFechaPeriodo(dia).ano, claseLinea);
        if (!sql.isEmpty()) {
            fb::Query q(db, estacion, sql);
            // The queries of ConsultaDatoAsociado differ in their parameters, so only those
            // present are bound.
            if (q.HasParam(QStringLiteral("KEY")))
                q.ParamByName(QStringLiteral("KEY")) = clave;
            if (q.HasParam(QStringLiteral("COD")))
                q.ParamByName(QStringLiteral("COD")) = clave;
            if (q.HasParam(QStringLiteral("SUB")))
                q.ParamByName(QStringLiteral("SUB")) = clave2;
            q.ExecQuery();
            if (!q.Eof())
                valor = q.FieldAt(0).AsString();
        }
    } else if (tipoDato == 1) {
        fb::Query pregunta(db, estacion,
                           QStringLiteral("SELECT FIRST 1 ENCADENAMIENTO FROM VARIABLES WHERE CODIGO = :CODIGO"));
        pregunta.ParamByName(QStringLiteral("CODIGO")).SetInteger(asociado);
        pregunta.ExecQuery();
        if (!pregunta.Eof()) {
            QString texto = pregunta.FieldAt(0).AsString();
            // Stored answers are matched by the text of the question without its question marks,
            // so both are removed before comparing.
            texto.remove(u'¿');
            texto.remove(u'?');
            fb::Query q(db, estacion,
                        QStringLiteral("SELECT TEXTO_RESPUESTA FROM PRREXXXX WHERE DOCUMENTO = :KEY "
                                       "AND CONSECUTIVO_CUERPO = :CONSECUTIVO AND TEXTO_PREGUNTA = :PREGUNTA"));
            q.ParamByName(QStringLiteral("KEY")) = clave;
            q.ParamByName(QStringLiteral("CONSECUTIVO")) = tipo == 3 ? clave2 : QVariant(0);
            q.ParamByName(QStringLiteral("PREGUNTA")).SetString(texto);
            q.ExecQuery();
            if (!q.Eof())
                valor = q.FieldAt(0).AsString();
        }
    }
    // The date pattern expects a day number, so a written date is converted first: "05/03/2024"
    // becomes its number and leaves the formatter as "2024-03-05".
    if (formato == 1)
        valor = FechaDatoAdicional(valor);
    static const char* const formatos[] = {"001|", "002|YYYY-MM-DD", "003|##0", "003|##0.00", "003|##0.00####"};
    // The format number is an index into the table above; outside 0 to 4 the value gets no
    // pattern.
    const QString patron = formato >= 0 && formato <= 4 ? QLatin1String(formatos[formato]) : QString();
    return AplicarFormato(valor, {}, patron, dia, estacion, atributo, estado);
}

// Main entry for one attribute; indice is its position within the element, from 0. The last
// position of a repeated element moves that source to its next record, but only if the attribute
// is itself mapped to that source. Skipping or repeating that attribute would leave later elements
// on the wrong record.
QString ValorAtributo(TDocumentoFE& d, const QString& elemento, const QString& atributo, int indice) {
    TParTransaccion lectura(d.Estacion);
    TEstadoFE& e = d.Estado;
    datos::TDataSet& maestro = d.Maestro;
    const qint16 metodo = MetodoMapeo(datos::Texto(maestro, QStringLiteral("TIPO_FACT_ELECT")));
    const Mapeo m = LeerMapeo(d, elemento, atributo, metodo);
    const double tasa = maestro.FieldByName(QStringLiteral("TASA_CAMBIO")).AsFloat();

    QString valor;
    if (m.Fuente == u"CdsFAMA")
        valor = ValorMaestro(d, m, atributo);
    else if (m.Fuente == u"CdsTaxes") {
        valor = ConvertirMoneda(CampoImpuestoDocumento(e, m.Campo), m.EsMoneda, tasa);
        // The move comes after the value has been read; past the last tax, CampoImpuestoDocumento
        // answers with its defaults.
        if (indice == 10)
            ++e.ImpuestosDocumento.Indice;
    } else if (m.Fuente == u"CdsDetailTaxes") {
        // The taxes belong to the line the set stands on, so the caller must have returned to the
        // right line before asking. With no lines, k is -1 and the value is "0".
        const int k = d.Lineas.IsEmpty()
                          ? -1
                          : IndiceImpuestosLinea(e, d.Lineas.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger());
        valor = ConvertirMoneda(CampoImpuestoLinea(e, m.Campo, k), m.EsMoneda, tasa);
        if (indice == e.AtributosImpuestoLinea - 1 && k >= 0)
            QuitarImpuestoLinea(e, k);
    } else if (m.Fuente == u"CdsNotes") {
        valor = ConvertirMoneda(ValorNota(e, m.Campo), m.EsMoneda, tasa);
        if (indice == 1)
            ++e.NotasDocumento.Indice;
    } else if (m.Fuente == u"CdsFATR")
        valor = ValorLinea(d, m, atributo, indice);
    else if (m.Fuente == u"CdsExportData") {
        const TExportInvoiceData& x = d.Exportacion;
        if (m.Campo == u"iId")
            valor = x.iId;
        else if (m.Campo == u"iSpecialTerm")
            valor = x.iSpecialTerm;
        else if (m.Campo == u"iIncoTermCode")
            valor = x.iIncoTermCode;
        else if (m.Campo == u"iIncoTermName")
            valor = x.iIncoTermName;
    } else if (m.Fuente == u"CdsDiscrepancy") {
        if (m.Campo == u"iDiscrepancyTag" || m.Campo == u"iDiscrepancyCode")
            valor = QString::number(d.NotaCredito.Codigo);
        else if (m.Campo == u"iDiscrepancyDesc")
            valor = d.NotaCredito.Descripcion;
    } else if (m.Fuente == u"CdsFees") {
        if (d.Cuotas && d.Cuotas->Active() && !d.Cuotas->IsEmpty()) {
            // The due date becomes a day number because that is what the date format of
            // AplicarFormato reads.
            if (m.Campo == u"FechaDeVencimiento")
                valor = QString::number(FechaAPeriodo(d.Cuotas->FieldByName(m.Campo).AsDate()));
            else
                valor = ConvertirMoneda(datos::Texto(*d.Cuotas, m.Campo), m.EsMoneda, tasa);
            if (indice == 3)
                d.Cuotas->Next();
        }
    } else if (m.Fuente == u"CdsDiscount") {
        // The discount set is optional: when it is absent, closed or empty the attribute has no
        // value, and that is not an error.
        if (d.Descuentos && d.Descuentos->Active() && !d.Descuentos->IsEmpty()) {
            valor = ConvertirMoneda(datos::Texto(*d.Descuentos, m.Campo), m.EsMoneda, tasa);
            if (indice == 7)
                d.Descuentos->Next();
        }
    }

    const qint32 dia = maestro.FieldByName(QStringLiteral("FECHA")).AsInteger();
    // For a service line the item type comes from SERVICIO, whatever the mapping says. This is
    // decided after the source has been read, so any cursor move due at this position has already
    // happened.
    if (atributo == u"TipoItemId" && ClaseLinea(d.Lineas) == kLineaServicio)
        return AplicarFormato(datos::Texto(d.Lineas, QStringLiteral("CODIGO_CONCEPTO")), QStringLiteral("CODIGO"),
                              QStringLiteral("005|SERVICIO;CODIGO;PRODUCT_TYPE"), dia, d.Estacion, atributo, e);
    return AplicarFormato(valor, m.Campo, m.Formato, dia, d.Estacion, atributo, e);
}
