/*
 * Builds the XML of an electronic invoice or note from a stored template and the sale's data sets.
 * Construir first multiplies the item and tax elements and records each line's taxes in TEstadoFE;
 * a second pass treats the other tagged elements and fills the attributes. Elements and rows are
 * matched by order, so the line cursor has to move in step with the elements. FinalizarFactura and
 * FinalizarNota then add or remove elements on the built document, and TextoXml turns it into
 * bytes.
 */
#include "till/einvoice/GeneradorXmlFE.h"

#include "common/ClientDataSet.h"
#include "common/DataSet.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "till/core/TransaccionesCaja.h"
#include "till/einvoice/AtributosFE.h"
#include "till/einvoice/ConfiguracionFE.h"

#include <memory>

using plataforma::DocumentoXml;
using plataforma::NodoXml;

namespace {

// Lines of other classes carry no taxes: they get at most a DOB element and do not enter the
// document's totals.
bool EsProductoOServicio(qint32 clase) { return clase == kLineaProducto || clase == kLineaServicio; }

// The tag is attribute 0, so removing it moves the others down one place, and positions are
// counted without it from then on. It has to go before cloning: copies without a tag are passed
// over by the expansions.
void QuitarEtiqueta(NodoXml& hijo) {
    if (!TipoEtiqueta(hijo).isNull())
        hijo.QuitarAtributo(0);
}

// Keeps the lines' cursor where it stands and puts it back on leaving.
class MarcaLineas {
public:
    // An empty set yields no bookmark, and the destructor then leaves the cursor alone.
    explicit MarcaLineas(datos::TDataSet& lineas) : lineas_(lineas) {
        if (!lineas_.IsEmpty())
            marca_ = lineas_.GetBookmark();
    }
    ~MarcaLineas() {
        if (marca_ && lineas_.BookmarkValid(*marca_))
            lineas_.GotoBookmark(*marca_);
    }
    MarcaLineas(const MarcaLineas&) = delete;
    MarcaLineas& operator=(const MarcaLineas&) = delete;

private:
    datos::TDataSet& lineas_;
    std::optional<datos::TBookmark> marca_;
};

// Pairs DisableControls with EnableControls for one scope, exceptions included, so that bound
// controls do not follow the cursor while the passes move it.
class ControlesSuspendidos {
public:
    explicit ControlesSuspendidos(datos::TDataSet& ds) : ds_(ds) { ds_.DisableControls(); }
    ~ControlesSuspendidos() { ds_.EnableControls(); }
    ControlesSuspendidos(const ControlesSuspendidos&) = delete;
    ControlesSuspendidos& operator=(const ControlesSuspendidos&) = delete;

private:
    datos::TDataSet& ds_;
};

// Treats a null pointer, a closed set and an empty one alike, so optional data sets can be passed
// on without further tests.
bool TieneFilas(const datos::TDataSet* ds) { return ds && ds->Active() && !ds->IsEmpty(); }

void IrA(datos::TDataSet& lineas, const std::optional<datos::TBookmark>& marca) {
    if (marca && lineas.BookmarkValid(*marca))
        lineas.GotoBookmark(*marca);
}

// The template's text; empty when there is no XML template for the method.
QByteArray LeerPlantilla(qint32 proveedor, qint16 metodo, fb::Transaction& comun) {
    fb::Query q(comun.DB(), comun,
                QStringLiteral("SELECT FEA_TIPO, FEA_ESTRUCTURA FROM FEL_ARCHIVO "
                               "WHERE FEA_COD_PROVEEDOR = :PROVEEDOR AND FEA_COD_METODO = :METODO"));
    q.ParamByName(QStringLiteral("PROVEEDOR")).SetInteger(proveedor);
    q.ParamByName(QStringLiteral("METODO")).SetInteger(metodo);
    q.ExecQuery();
    // A null array, as opposed to an empty one, means that there is no template: Construir tests
    // isNull() and leaves xml untouched.
    if (q.Eof() || q.FieldAt(0).AsInteger() != 2)
        return {};
    QByteArray texto = q.FieldAt(1).AsBytes();
    // A template without text still counts as one: it fails to parse.
    return texto.isNull() ? QByteArray("") : texto;
}

// What the filling needs besides the document: nota selects the cursor rule for taxes and the
// class of note, metodoPlantilla the template and the mapping of additional data. The document is
// held by reference and must outlive this.
struct Construccion {
    TDocumentoFE& d;
    bool nota;
    qint16 metodoPlantilla;
};

// Every attribute of a kept child, in order, with the line-cursor rules of
// the DA6 and DAD companions of an item.
void Llenar(Construccion& c, NodoXml& hijo) {
    TEstadoFE& e = c.d.Estado;
    datos::TDataSet& lineas = c.d.Lineas;
    const QString& nombre = hijo.Nombre();
    const bool datoLinea = nombre == u"DAD";
    const bool impuestoLinea = nombre == u"DA6";
    const bool datoAdicional = datoLinea || nombre == u"EAD";
    for (int j = 0; j < hijo.NumeroAtributos(); ++j) {
        // A DAD belongs to the item before it, while the cursor may already stand on a later line,
        // so it returns to LineaActual before the first attribute is read.
        if (j == 0 && datoLinea)
            IrA(lineas, e.LineaActual);
        // The front entry is the line whose taxes are being written. If it is 3 and the cursor
        // stands on 4, both kinds of document go back to LineaActual; if the cursor stands on 3,
        // an invoice does so and a note stays where it is.
        if (j == 0 && impuestoLinea && !e.ImpuestosLineas.empty() && !lineas.IsEmpty()) {
            const qint32 consecutivo = datos::Entero(lineas, "CONSECUTIVO");
            const qint32 cabeza = e.ImpuestosLineas.front().Indice;
            if (c.nota ? consecutivo > cabeza : consecutivo >= cabeza)
                IrA(lineas, e.LineaActual);
        }
        const QString& atributo = hijo.NombreAtributo(j);
        // Additional data is looked up by attribute name alone; other elements also pass the
        // position j, so the order of the template's attributes can matter.
        const QString valor = datoAdicional ? ValorDatoAdicional(nombre, atributo, c.d.Proveedor, c.metodoPlantilla,
                                                                 lineas, c.d.Maestro, c.d.Estacion, e)
                                            : ValorAtributo(c.d, nombre, atributo, j);
        hijo.FijarValorAtributo(j, valor);
        // The last attribute releases the line: with 4 attributes this happens at j = 3. The count
        // comes from the same template the element was cloned from.
        if (datoLinea && j == e.AtributosDatosLinea - 1)
            IrA(lineas, e.LineaSiguiente);
        // A line with two taxes has two DA6 elements. The cursor moves on and the line's entry is
        // dropped only once its list of taxes has run empty, not after the first element.
        if (impuestoLinea && j == e.AtributosImpuestoLinea - 1 && !e.ImpuestosLineas.empty() &&
            e.ImpuestosLineas.front().Impuestos.empty()) {
            IrA(lineas, e.LineaSiguiente);
            e.QuitarPrimeraLineaImpuestos();
        }
    }
    // A text line's element moves the cursor to the next line without the
    // line rules: the next item would take an invalid line, or the number of
    // the item before it.
    if (nombre == u"DOB" && !lineas.Eof())
        SiguienteLineaValida(lineas, e);
}

void Construir(Construccion& c, DocumentoXml& xml) {
    TDocumentoFE& d = c.d;
    TParTransaccion lectura(d.Estacion);
    ControlesSuspendidos suspendidos(d.Lineas);
    // Counter and cursors start from the beginning, because the steps below walk the rows
    // forwards.
    d.Estado.ContadorLineas = 0;
    d.Lineas.First();
    if (TieneFilas(d.Cuotas))
        d.Cuotas->First();
    if (TieneFilas(d.Descuentos))
        d.Descuentos->First();
    // The expansions restore the cursor to this line through MarcaLineas, so the filling begins at
    // the first valid line and not where the expansion ended.
    SiguienteLineaValida(d.Lineas, d.Estado);

    const QByteArray plantilla = LeerPlantilla(d.Proveedor, c.metodoPlantilla, d.Comun);
    if (plantilla.isNull())
        return;
    xml.Cargar(plantilla);
    NodoXml* raiz = xml.Raiz();
    if (!raiz)
        return;

    // First pass: the per-line and per-tax expansions. Their copies carry
    // no tag and are passed over.
    for (int i = 0; i < raiz->NumeroHijos(); ++i) {
        const QString tipo = TipoEtiqueta(*raiz->Hijo(i));
        // Number of children now standing in the place of one. A Detail_Taxes at 2 with 3 copies
        // takes i to 4, and the loop goes on at 5, the first child behind them.
        int copias = 1;
        if (tipo == u"Detail_Items")
            copias = ExpandirItems(*raiz, i, d.Lineas, d.Estado);
        else if (tipo == u"Detail_Taxes")
            copias = ExpandirImpuestos(*raiz, i, d.Lineas, d.Estado);
        // An expansion without copies leaves the next child at i: it is
        // looked at, not skipped.
        i += copias - 1;
    }

    // Second pass: notes, instalments, discounts, removals, and the filling.
    const QString estandar = datos::Texto(d.Maestro, "TIPO_FACT_ELECT");
    // Class 1 is an invoice, 3 a note of standard "00" and 4 a note of another standard;
    // PrepararNotas turns the class into text.
    const qint32 claseNota = !c.nota ? 1 : estandar == u"00" ? 3 : 4;
    // The header has no increment: after a removal the next child already stands at i, so i
    // advances only past a child that stays.
    for (int i = 0; i < raiz->NumeroHijos();) {
        NodoXml& hijo = *raiz->Hijo(i);
        if (!hijo.EsElemento()) {
            ++i;
            continue;
        }
        const QString tipo = TipoEtiqueta(hijo);
        bool borrar = false;
        if (tipo == u"Detail_Notes")
            PrepararNotas(hijo, claseNota, d.Estado);
        else if (tipo == u"Detail_Fees") {
            // The original stays at i and the copies are put behind it, so hijo still names the
            // element to fill now; the copies get their turn in later rounds.
            if (TieneFilas(d.Cuotas))
                ExpandirCuotas(*raiz, i, *d.Cuotas);
            else
                borrar = true;
        } else if (tipo == u"Detail_Discount") {
            if (TieneFilas(d.Descuentos))
                ExpandirDescuentos(*raiz, i, *d.Descuentos);
            else
                borrar = true;
        } else if (tipo == u"Master_Add_Data" || tipo == u"Master_Discount" || tipo == u"Detail_PayAdvance" ||
                   tipo == u"Detail_Add_Data")
            borrar = true;
        // Reached by instalments or discounts without rows and by the tags that are dropped in
        // every document. Removing them here keeps the unfilled template element out of the
        // result.
        if (borrar) {
            raiz->Eliminar(i);
            continue;
        }
        Llenar(c, hijo);
        ++i;
    }
}

bool EsEstandarFactura(const QString& estandar) {
    static const QStringList estandares{QStringLiteral("01"), QStringLiteral("04"), QStringLiteral("20"),
                                        QStringLiteral("08"), QStringLiteral("06"), QStringLiteral("07")};
    return estandares.contains(estandar);
}

// Copies of the template at indice for the later rows above 0, right after it.
int ExpandirFilas(NodoXml& padre, int indice, datos::TDataSet& filas, const char* campo) {
    NodoXml& plantilla = *padre.Hijo(indice);
    QuitarEtiqueta(plantilla);
    // The first row uses the template itself whatever its amount, so the count starts at 1. With
    // amounts 50, 0 and 30 the second row is skipped, the third gets a copy at indice + 1, and the
    // result is 2.
    int copias = 1;
    filas.First();
    for (int k = 0; !filas.Eof(); ++k, filas.Next())
        if (k >= 1 && datos::Dinero(filas, campo) > Moneda())
            padre.Insertar(indice + copias++, plantilla.Clonar());
    // Rewound so that reading the rows during the filling starts again with the first.
    filas.First();
    return copias;
}

}  // namespace

// Creates the columns that this code reads by name, so a renamed column has to change in both
// places. Amounts are currency fields and rates are floating point, matching the Dinero and Real
// accessors used on them.
void AgregarCamposLineasFE(datos::TClientDataSet& lineas) {
    for (const char* c : {"CLASE", "CODIGO_CONCEPTO", "SUBCODIGO", "CONSECUTIVO", "EXENCION_IVA"})
        lineas.AddField(QLatin1String(c), datos::ftInteger);
    for (const char* c : {"TEXTO", "TIPO_CONSUMO"})
        lineas.AddField(QLatin1String(c), datos::ftString, 80);
    for (const char* c : {"TARIFA_IVA", "TARIFA_CONSUMO", "TARIFA_RETEIVA", "TARIFA_RETEICA", "TARIFA_RETEFUENTE"})
        lineas.AddField(QLatin1String(c), datos::ftFloat);
    for (const char* c : {"CANTIDAD", "VALOR_TOTAL", "VALOR_IVA", "VALOR_CONSUMO", "VALOR_DESCUENTO",
                          "DTO_TRAN_ADICIONAL", "DTO_TOTAL_TRAN", "VALOR_RETEIVA", "VALOR_RETEICA", "VALOR_RETEFUENTE"})
        lineas.AddField(QLatin1String(c), datos::ftCurrency);
}

qint16 MetodoPlantillaFactura(const QString& estandar) {
    return EsEstandarFactura(estandar) ? kMetodoFactura : kMetodoOtraFactura;
}

// The same test on "00" gives class 3 in Construir; the two must stay in step, or the template and
// the note's text would disagree.
qint16 MetodoPlantillaNota(const QString& estandar) {
    return estandar == u"00" ? kMetodoNotaDebito : kMetodoNotaCredito;
}

// Distinguishes two kinds of empty result: null means no tag, an empty string a tag without a
// value, which QuitarEtiqueta must still remove. Only the first attribute is examined, so a
// template has to put the tag first.
QString TipoEtiqueta(const NodoXml& hijo) {
    if (!hijo.EsElemento() || hijo.NumeroAtributos() == 0 || hijo.NombreAtributo(0) != kEtiquetaQuorvi)
        return {};
    const QString& tipo = hijo.ValorAtributo(0);
    return tipo.isNull() ? QStringLiteral("") : tipo;
}

// Works on the current row without moving the cursor. The flag changes only the test for
// consumption tax and withholdings: an amount of -5 gives a record for the line but none for the
// document's totals, which take amounts above zero.
TTaxes ImpuestosDeLinea(const datos::TDataSet& lineas, bool paraDocumento) {
    TTaxes impuestos;
    const Moneda cero;
    // The line's total less its three discounts: 100000 with discounts of 2000, 5000 and 3000
    // leaves a base of 90000.
    const Moneda base = datos::Dinero(lineas, "VALOR_TOTAL") -
                        (datos::Dinero(lineas, "DTO_TRAN_ADICIONAL") + datos::Dinero(lineas, "VALOR_DESCUENTO") +
                         datos::Dinero(lineas, "DTO_TOTAL_TRAN"));
    auto registro = [&](const char* tipo, const char* identidad, const char* nombre, Moneda baseImpuesto, Moneda valor,
                        double tasa) {
        TTaxRecord r;
        r.iType = QLatin1String(tipo);
        r.iIdentity = QLatin1String(identidad);
        r.iNameTax = QLatin1String(nombre);
        r.iBaseValue = baseImpuesto;
        r.iValue = valor;
        r.iPercentage = tasa;
        return r;
    };
    const double tarifaIva = datos::Real(lineas, "TARIFA_IVA");
    const Moneda iva = datos::Dinero(lineas, "VALOR_IVA");
    // Zero is let through, so a line at rate 0 still yields a VAT record, with iVatType stating
    // the reason where EXENCION_IVA is 0 or 1. A negative rate or amount yields none.
    if (tarifaIva >= 0 && iva >= cero) {
        TTaxRecord r = registro("01", "TRA", "IVA", base, iva, tarifaIva);
        if (tarifaIva == 0 && iva == cero) {
            const qint32 exencion = datos::Entero(lineas, "EXENCION_IVA");
            r.iVatType = exencion == 0   ? QStringLiteral("EXENTO")
                         : exencion == 1 ? QStringLiteral("Bienes Cubiertos")
                                         : QString();
        }
        impuestos.push_back(r);
    }
    auto presente = [&](Moneda valor) { return paraDocumento ? valor > cero : valor != cero; };
    const Moneda consumo = datos::Dinero(lineas, "VALOR_CONSUMO");
    if (presente(consumo)) {
        const double tarifa = datos::Real(lineas, "TARIFA_CONSUMO");
        // A line gives one consumption record at most: type "02" also carries the quantity, while
        // any other TIPO_CONSUMO is recorded as "04".
        if (datos::Texto(lineas, "TIPO_CONSUMO") == u"02") {
            TTaxRecord r = registro("02", "TRA", "IC", base, consumo, tarifa);
            r.iVatRate = QStringLiteral("C");
            r.iBaseQuantity = datos::Dinero(lineas, "CANTIDAD");
            impuestos.push_back(r);
        } else
            impuestos.push_back(registro("04", "TRA", "INC", base, consumo, tarifa));
    }
    // The base here is the VAT amount and not the line's base: with a base of 90000 and VAT of
    // 17100, the record carries 17100.
    const Moneda reteIva = datos::Dinero(lineas, "VALOR_RETEIVA");
    if (presente(reteIva))
        impuestos.push_back(registro("05", "RET", "ReteIVA", iva, reteIva, datos::Real(lineas, "TARIFA_RETEIVA")));
    const Moneda reteIca = datos::Dinero(lineas, "VALOR_RETEICA");
    if (presente(reteIca))
        impuestos.push_back(registro("07", "RET", "ReteICA", base, reteIca, datos::Real(lineas, "TARIFA_RETEICA")));
    const Moneda reteFuente = datos::Dinero(lineas, "VALOR_RETEFUENTE");
    if (presente(reteFuente))
        impuestos.push_back(
            registro("06", "RET", "ReteRenta", base, reteFuente, datos::Real(lineas, "TARIFA_RETEFUENTE")));
    return impuestos;
}

// Replaces the item template and its companions by one group for each valid line. A product or
// service gives the item, one DA6 per tax and a DAD; another line gives a DOB. Companions missing
// from the template are left out, and the result, the number of elements inserted, can be 0.
int ExpandirItems(NodoXml& padre, int indice, datos::TDataSet& lineas, TEstadoFE& estado) {
    QuitarEtiqueta(*padre.Hijo(indice));
    const std::unique_ptr<NodoXml> item = padre.Quitar(indice);
    // Takes the first child of that name out of the parent, or returns null if there is none.
    // Removing one that stood before the insertion point shifts that point: with the item at 5 and
    // a DOB at 2, indice becomes 4.
    auto sacar = [&padre, &indice](const char* nombre) {
        std::unique_ptr<NodoXml> plantilla;
        if (NodoXml* n = padre.PrimerHijo(QLatin1String(nombre))) {
            QuitarEtiqueta(*n);
            const int posicion = n->Posicion();
            plantilla = padre.Quitar(posicion);
            if (posicion < indice)
                --indice;
        }
        return plantilla;
    };
    const std::unique_ptr<NodoXml> texto = sacar("DOB");
    const std::unique_ptr<NodoXml> dato = sacar("DAD");
    const std::unique_ptr<NodoXml> impuesto = sacar("DA6");
    // Counted after the tags were removed, because Llenar compares these numbers with positions in
    // elements without tags.
    estado.AtributosDatosLinea = qint16(dato ? dato->NumeroAtributos() : 0);
    estado.AtributosImpuestoLinea = qint16(impuesto ? impuesto->NumeroAtributos() : 0);

    MarcaLineas marca(lineas);
    // n counts the elements put in, so the elements of every line follow
    // those of the line before it even where a line gives none.
    int n = 0;
    for (lineas.First(); !lineas.Eof(); lineas.Next()) {
        if (!LineaValida(lineas))
            continue;
        const qint32 clase = datos::Entero(lineas, "CLASE");
        if (EsProductoOServicio(clase)) {
            padre.Insertar(indice + n++, item->Clonar());
            if (impuesto) {
                const qint32 consecutivo = datos::Entero(lineas, "CONSECUTIVO");
                int k = IndiceImpuestosLinea(estado, consecutivo);
                // A CONSECUTIVO met before reuses its entry; a new one gets an entry even if the
                // line turns out to have no taxes.
                if (k < 0) {
                    estado.ImpuestosLineas.push_back(TTaxesInfo{consecutivo, {}});
                    k = int(estado.ImpuestosLineas.size()) - 1;
                }
                // Each record is stored together with one copy of the element, so three taxes give
                // three DA6 elements and three records in the same order.
                for (const TTaxRecord& r : ImpuestosDeLinea(lineas, false)) {
                    padre.Insertar(indice + n++, impuesto->Clonar());
                    estado.ImpuestosLineas[size_t(k)].Impuestos.push_back(r);
                }
            }
            // A DAD without attributes is left out: Llenar moves the cursor from inside its
            // attribute loop, which would not run for such an element.
            if (dato && estado.AtributosDatosLinea > 0)
                padre.Insertar(indice + n++, dato->Clonar());
        } else if (texto)
            padre.Insertar(indice + n++, texto->Clonar());
    }
    return n;
}

// Adds to whatever estado already holds, so ExpandirImpuestos resets ImpuestosDocumento first;
// otherwise a second run would double the totals.
void CalcularImpuestosDocumento(datos::TDataSet& lineas, TEstadoFE& estado) {
    MarcaLineas marca(lineas);
    for (lineas.First(); !lineas.Eof(); lineas.Next())
        if (!lineas.IsEmpty() && EsProductoOServicio(datos::Entero(lineas, "CLASE")))
            for (const TTaxRecord& r : ImpuestosDeLinea(lineas, true))
                AcumularImpuestoDocumento(estado, r);
}

// Type, rate and identity together form the key, and rates are compared exactly: 5 and 19 under
// type "01" remain separate taxes. Returns -1 when there is no match.
int BuscarImpuestoDocumento(const TEstadoFE& estado, const QString& tipo, double porcentaje, const QString& identidad) {
    const TTaxes& impuestos = estado.ImpuestosDocumento.Impuestos;
    for (size_t i = 0; i < impuestos.size(); ++i)
        if (impuestos[i].iType == tipo && impuestos[i].iPercentage == porcentaje && impuestos[i].iIdentity == identidad)
            return int(i);
    return -1;
}

void AcumularImpuestoDocumento(TEstadoFE& estado, const TTaxRecord& impuesto) {
    const int i = BuscarImpuestoDocumento(estado, impuesto.iType, impuesto.iPercentage, impuesto.iIdentity);
    if (i < 0) {
        estado.ImpuestosDocumento.Impuestos.push_back(impuesto);
        return;
    }
    // Two lines with VAT at 19 on bases of 1000 and 2000 end as one record with a base of 3000 and
    // a value of 190 + 380 = 570.
    TTaxRecord& r = estado.ImpuestosDocumento.Impuestos[size_t(i)];
    r.iBaseValue = r.iBaseValue + impuesto.iBaseValue;
    r.iValue = r.iValue + impuesto.iValue;
}

// The number of elements is known only after the lines have been added up, so the totals come
// before the copies. A document without taxes loses the element and returns 0.
int ExpandirImpuestos(NodoXml& padre, int indice, datos::TDataSet& lineas, TEstadoFE& estado) {
    QuitarEtiqueta(*padre.Hijo(indice));
    const std::unique_ptr<NodoXml> plantilla = padre.Quitar(indice);
    estado.ImpuestosDocumento = TTaxesInfo{};
    CalcularImpuestosDocumento(lineas, estado);
    const int copias = int(estado.ImpuestosDocumento.Impuestos.size());
    for (int k = 0; k < copias; ++k)
        padre.Insertar(indice + k, plantilla->Clonar());
    return copias;
}

// The element is not multiplied: one text is placed in NotasDocumento, replacing any earlier one,
// before Llenar reaches the element. A class outside 1 to 4 leaves that text null.
void PrepararNotas(NodoXml& nota, qint32 clase, TEstadoFE& estado) {
    QuitarEtiqueta(nota);
    QString texto;
    if (clase == 1 || clase == 2)
        texto = QStringLiteral("Factura de venta");
    else if (clase == 3)
        texto = QStringLiteral("Nota débito");
    else if (clase == 4)
        texto = QStringLiteral("Nota crédito");
    estado.NotasDocumento = TNotesInfo{0, {texto}};
}

int ExpandirCuotas(NodoXml& padre, int indice, datos::TDataSet& cuotas) {
    return ExpandirFilas(padre, indice, cuotas, "VALOR");
}

// Follows the same row rules as the instalments, with IMPORTECD as the amount that decides whether
// a later row gets an element.
int ExpandirDescuentos(NodoXml& padre, int indice, datos::TDataSet& descuentos) {
    return ExpandirFilas(padre, indice, descuentos, "IMPORTECD");
}

// cuotas and descuentos may be null, in which case their elements are removed from the document.
void GenerarXmlFactura(qint32 proveedor, DocumentoXml& xml, datos::TDataSet& maestro, datos::TDataSet& lineas,
                       datos::TDataSet* cuotas, datos::TDataSet* descuentos, qint16 contingencia,
                       const TExportInvoiceData& exportacion, fb::Transaction& estacion, fb::Transaction& comun) {
    // New for each call, so no taxes or line marks of an earlier document carry over.
    TEstadoFE estado;
    TDocumentoFE d{maestro,      lineas,    cuotas,   descuentos, exportacion, TECreditNoteInfo{},
                   contingencia, proveedor, estacion, comun,      estado};
    Construccion c{d, false, MetodoPlantillaFactura(datos::Texto(maestro, "TIPO_FACT_ELECT"))};
    Construir(c, xml);
}

void GenerarXmlNota(qint32 proveedor, DocumentoXml& xml, datos::TDataSet& maestro, datos::TDataSet& lineas,
                    datos::TDataSet* cuotas, datos::TDataSet* descuentos, qint16 contingencia,
                    const TECreditNoteInfo& notaCredito, fb::Transaction& estacion, fb::Transaction& comun) {
    // Mirrors the invoice, but the export data stays at its defaults, and the flag below selects
    // the notes' cursor rule and text.
    TEstadoFE estado;
    TDocumentoFE d{maestro,   lineas,   cuotas, descuentos, TExportInvoiceData{}, notaCredito, contingencia,
                   proveedor, estacion, comun,  estado};
    // The additional data of every note is read with the notes' mapping.
    Construccion c{d, true, MetodoPlantillaNota(datos::Texto(maestro, "TIPO_FACT_ELECT"))};
    Construir(c, xml);
}

// ---- Finishing -------------------------------------------------------------------

namespace {

// Accepts a date field or a whole number holding a period. A number of 0 or less, or an invalid
// date, gives a null string, so the attribute is written without a value.
QString FechaReferencia(const datos::TField& campo) {
    const datos::TFieldType tipo = campo.DataType();
    QDate fecha;
    if (tipo == datos::ftDate || tipo == datos::ftDateTime)
        fecha = campo.AsDate();
    else if (campo.AsInteger() > 0)
        fecha = PeriodoAFecha(campo.AsInteger());
    return fecha.isValid() ? FormatDateTime(QStringLiteral("YYYY-MM-DD"), fecha) : QString();
}

}  // namespace

// Expects a document already built and does nothing without a root. Standards "20", "07" and "08"
// gain IBC, ICV and IFS; "06" and "07" gain ED2, so "07" receives both groups. Whatever the
// standard, the removal of E04 comes last.
void FinalizarFactura(DocumentoXml& xml, const datos::TDataSet& maestro, const datos::TDataSet& datosCaja) {
    const QString estandar = datos::Texto(maestro, "TIPO_FACT_ELECT");
    NodoXml* raiz = xml.Raiz();
    if (!raiz)
        return;
    if (estandar == u"20" || estandar == u"07" || estandar == u"08") {
        NodoXml* ibc = raiz->AgregarElemento(QStringLiteral("IBC"));
        ibc->FijarAtributo(QStringLiteral("Codigo"), datos::Texto(maestro, "CODIGO_TERCERO"));
        ibc->FijarAtributo(QStringLiteral("NombresApellidos"), datos::Texto(maestro, "BENEFICIARIO"));
        ibc->FijarAtributo(QStringLiteral("Voviri"), QStringLiteral("0"));
        NodoXml* icv = raiz->AgregarElemento(QStringLiteral("ICV"));
        icv->FijarAtributo(QStringLiteral("PlacaCaja"), datos::Texto(datosCaja, "PLACACAJA"));
        icv->FijarAtributo(QStringLiteral("UbicacionCaja"), datos::Texto(datosCaja, "UBICACIONCAJA"));
        icv->FijarAtributo(QStringLiteral("Cajero"), datos::Texto(datosCaja, "CAJERO"));
        icv->FijarAtributo(QStringLiteral("TipoCaja"), datos::Texto(datosCaja, "TIPOCAJA"));
        icv->FijarAtributo(QStringLiteral("CodigoVenta"), datos::Texto(datosCaja, "CODIGOVENTA"));
        // Gross total less three discounts: 120000 with 10000, 5000 and 1000 gives 104000, written
        // as 104000.00.
        const Moneda subtotal = datos::Dinero(maestro, "TOTAL_BRUTO") - datos::Dinero(maestro, "TOTAL_DESCUENTO") -
                                datos::Dinero(maestro, "DTO_TOTAL") - datos::Dinero(maestro, "DTO_TOTAL_ADICIONAL");
        icv->FijarAtributo(QStringLiteral("SubTotal"), FormatFloat(QStringLiteral("##0.00"), subtotal.ADouble()));
        NodoXml* ifs = raiz->AgregarElemento(QStringLiteral("IFS"));
        ifs->FijarAtributo(QStringLiteral("NombreApellido"), QStringLiteral("VELMORA S.A"));
        ifs->FijarAtributo(QStringLiteral("RazonSocial"), QStringLiteral("VELMORA S.A"));
        ifs->FijarAtributo(QStringLiteral("NombreSoftware"), QStringLiteral("QUORVI POS"));
        xml.Reindentar();
        // Asked for again after Reindentar, so that the additions below do not depend on the
        // earlier pointer.
        raiz = xml.Raiz();
    }
    if (estandar == u"06" || estandar == u"07") {
        NodoXml* ed2 = raiz->AgregarElemento(QStringLiteral("ED2"));
        ed2->FijarAtributo(QStringLiteral("idReferecia"), datos::Texto(maestro, "DOCREFER"));
        ed2->FijarAtributo(QStringLiteral("fechaDocumentoRef"),
                           FechaReferencia(maestro.FieldByName(QStringLiteral("REFERENCE_DATE"))));
        ed2->FijarAtributo(QStringLiteral("tipoDocumentoRef"), estandar);
        xml.Reindentar();
    }
    FinalizarNota(xml, maestro);
}

// A single non-zero amount among the four header totals keeps the document as it is. Only when
// they are all zero are E04 elements removed.
void FinalizarNota(DocumentoXml& xml, const datos::TDataSet& maestro) {
    const Moneda cero;
    if (datos::Dinero(maestro, "TOTAL_RETEFUENTE") != cero || datos::Dinero(maestro, "TOTAL_RETEICA") != cero ||
        datos::Dinero(maestro, "TOTAL_RETEIVA") != cero || datos::Dinero(maestro, "VR_GRABADO") != cero)
        return;
    NodoXml* raiz = xml.Raiz();
    if (!raiz)
        return;
    // Removes the first E04 directly under the root; the loop then removes the first one inside
    // each remaining child. Deeper levels are not searched.
    if (NodoXml* e04 = raiz->PrimerHijo(QStringLiteral("E04")))
        raiz->Eliminar(e04->Posicion());
    // The removals take place inside hijo, so the root's own children keep their positions and i
    // can advance normally.
    for (int i = 0; i < raiz->NumeroHijos(); ++i) {
        NodoXml& hijo = *raiz->Hijo(i);
        if (NodoXml* e04 = hijo.PrimerHijo(QStringLiteral("E04")))
            hijo.Eliminar(e04->Posicion());
    }
    xml.Reindentar();
}

QByteArray TextoXml(const DocumentoXml& xml) { return xml.Guardar(2); }
