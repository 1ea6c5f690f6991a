/*
 * Holds the small rules shared while an e-document is built: how mapping keys are formed, how a
 * tax field becomes text, and which lines count. SiguienteLineaValida relies on LineaValida to
 * skip lines and keeps the running number in the TEstadoFE it is given.
 */
#include "till/einvoice/EstadoFE.h"

#include "common/Formatos.h"

namespace {
// Drops trailing spaces only; leading spaces and tabs stay.
QString SinBlancosFinales(QString texto) {
    while (texto.endsWith(u' '))
        texto.chop(1);
    return texto;
}
}  // namespace

// The null character keeps the two parts apart: "AB" with "C" and "A" with "BC" get different
// keys.
QString TMapeosFE::Clave(const QString& elemento, const QString& atributo) {
    return SinBlancosFinales(elemento) + QChar(0) + SinBlancosFinales(atributo);
}

void TEstadoFE::QuitarPrimeraLineaImpuestos() {
    if (!ImpuestosLineas.empty())
        ImpuestosLineas.erase(ImpuestosLineas.begin());
}

// An empty result can be a known field without a value, so callers need conocida to tell that from
// an unknown key.
QString CampoImpuesto(const TTaxRecord& impuesto, const QString& clave, bool& conocida) {
    conocida = true;
    if (clave == u"iType")
        return impuesto.iType;
    if (clave == u"iBaseValue")
        return impuesto.iBaseValue.ATexto();
    if (clave == u"iValue")
        return impuesto.iValue.ATexto();
    if (clave == u"iPercentage")
        return FloatToStr(impuesto.iPercentage);
    if (clave == u"iIdentity")
        return impuesto.iIdentity;
    if (clave == u"iNameTax")
        return impuesto.iNameTax;
    if (clave == u"iVatType")
        return impuesto.iVatType;
    if (clave == u"iBaseUnit")
        return impuesto.iBaseUnit.ATexto();
    if (clave == u"iUnitMeasure")
        return impuesto.iUnitMeasure;
    if (clave == u"iVatRate")
        return impuesto.iVatRate;
    if (clave == u"iBaseQuantity")
        return impuesto.iBaseQuantity.ATexto();
    conocida = false;
    return {};
}

bool EsLineaTexto(qint32 clase) { return clase == 3 || clase == 4; }

bool LineaValida(const datos::TDataSet& lineas) {
    if (lineas.IsEmpty())
        return false;
    const qint32 clase = lineas.FieldByName(QStringLiteral("CLASE")).AsInteger();
    const bool conTexto = !lineas.FieldByName(QStringLiteral("TEXTO")).AsString().isEmpty();
    // A product with a text but concept 0 is not valid.
    if (clase == kLineaProducto || clase == kLineaServicio)
        return conTexto && lineas.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger() != 0;
    return EsLineaTexto(clase) && conTexto;
}

void SiguienteLineaValida(datos::TDataSet& lineas, TEstadoFE& estado) {
    while (!lineas.Eof() && !LineaValida(lineas))
        lineas.Next();
    // Past the last line the cursor stays on it: that line was counted when
    // the cursor came to it.
    if (lineas.Eof() || lineas.IsEmpty())
        return;
    // Each call counts the line it stops on, so calling twice without moving the cursor counts
    // that line twice. Text lines are not counted.
    const qint32 clase = lineas.FieldByName(QStringLiteral("CLASE")).AsInteger();
    if (clase == kLineaProducto || clase == kLineaServicio)
        ++estado.ContadorLineas;
}
