#pragma once
// What the e-invoice engine keeps while it builds one document: the tax
// records of the document and of each line, the note, the document's
// currency, the running line number, the attribute counts of the line
// templates and the line bookmarks. One TEstadoFE belongs to one build: the
// builder makes it, hands it to every routine that fills the document
// (AtributosFE.h) and drops it at the end, so nothing of one document is
// seen by the next. Money is Moneda (four exact decimals).
//
// Also here: the records the capture screen hands to the engine
// (TExportInvoiceData, TECreditNoteInfo) and the line rules the builder and
// the attribute routines share (LineaValida, SiguienteLineaValida).
#include "common/DataSet.h"
#include "common/Moneda.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace datos {
class TDataSet;
}

// One tax of a document or of a line; its fields are named in the mapping
// by the keys of CampoImpuesto.
struct TTaxRecord {
    QString iType;           // "01" IVA, "02" per-unit consumption, "04" consumption by rate,
                             // "05" IVA withholding, "07" ICA withholding, "06" income withholding
    Moneda iBaseValue;       // taxable base
    Moneda iValue;           // tax amount
    double iPercentage = 0;  // rate
    QString iIdentity;       // "TRA" transferred, "RET" withheld
    QString iNameTax;        // "IVA", "IC", "INC", "ReteIVA", "ReteICA", "ReteRenta"
    QString iVatType;        // "EXENTO", "Bienes Cubiertos" or empty
    Moneda iBaseUnit = Moneda::DesdeEscalado(Moneda::Escala);  // always 1
    QString iUnitMeasure = QStringLiteral("NIU");
    QString iVatRate = QStringLiteral("T");  // "C" for the per-unit consumption tax
    Moneda iBaseQuantity;                    // the line quantity for the per-unit tax, else 0
};

using TTaxes = std::vector<TTaxRecord>;

// An integer with a list of taxes: for the document, the index of its
// current tax; for a line, the line's CONSECUTIVO.
struct TTaxesInfo {
    qint32 Indice = 0;
    TTaxes Impuestos;
};

// One entry per product or service line: its pending taxes, head first.
using TDetailTaxesInfo = std::vector<TTaxesInfo>;

using TNotes = QStringList;

// The index of the current note and the notes.
struct TNotesInfo {
    qint32 Indice = 0;
    TNotes Notas;
};

// What the capture screen gives for an export invoice (empty for notes).
struct TExportInvoiceData {
    QString iId;
    QString iSpecialTerm;
    QString iIncoTermCode;
    QString iIncoTermName;
};

// The discrepancy of a credit note.
struct TECreditNoteInfo {
    qint16 Codigo = 0;
    QString Descripcion;
};

// One FEL_ORG_DATOS row: the source of an attribute.
struct TMapeoFE {
    QString Fuente;
    QString Campo;
    QString Formato;
    qint16 EsMoneda = 0;
};

// The mapping rows of a provider and mapping method, read once per build:
// by element and attribute (trailing blanks dropped, as the engine compares
// them).
struct TMapeosFE {
    bool Leidos = false;
    qint32 Proveedor = 0;
    qint16 Metodo = 0;
    QHash<QString, TMapeoFE> Filas;

    static QString Clave(const QString& elemento, const QString& atributo);
};

// The state of one build.
struct TEstadoFE {
    qint32 ContadorLineas = 0;          // product and service lines counted so far
    qint16 AtributosDatosLinea = 0;     // attributes of the DAD template
    qint16 AtributosImpuestoLinea = 0;  // attributes of the DA6 template
    TTaxesInfo ImpuestosDocumento;      // the document taxes and the current one
    TDetailTaxesInfo ImpuestosLineas;   // the queue of lines with their pending taxes
    TNotesInfo NotasDocumento;
    QString MonedaDocumento;  // the currency code BuscarEnTabla found
    // The line just filled and the valid line after it (ValorAtributo sets
    // them after the 21st attribute of a line element).
    std::optional<datos::TBookmark> LineaActual;
    std::optional<datos::TBookmark> LineaSiguiente;
    TMapeosFE Mapeos;  // ValorAtributo's mapping rows

    // Drops the head entry of ImpuestosLineas (nothing when it is empty).
    void QuitarPrimeraLineaImpuestos();
};

// The text of a tax field by its mapping key; conocida tells whether the key
// is one of TTaxRecord's. Amounts in Moneda's shortest text, the rate in
// FloatToStr's.
QString CampoImpuesto(const TTaxRecord& impuesto, const QString& clave, bool& conocida);

// Line classes of the e-document lines (CdsFATR.CLASE).
inline constexpr qint32 kLineaProducto = 1;
inline constexpr qint32 kLineaServicio = 2;
bool EsLineaTexto(qint32 clase);  // 3 and 4

// The current line is a product or service line with a CODIGO_CONCEPTO other
// than 0 and a TEXTO, or a text line with a TEXTO.
bool LineaValida(const datos::TDataSet& lineas);
// Leaves the cursor on the current line when it is valid, else moves on to
// the next valid line or the end; then counts the line it stands on in
// ContadorLineas when it is a product or service line.
void SiguienteLineaValida(datos::TDataSet& lineas, TEstadoFE& estado);
