#pragma once
// The file imports of inventory documents without their windows
// (backoffice/inventory/UntPsImportacionInventario.h): the warehouse entries
// (class "EB", option 1257) and the three physical-count imports (class
// "IF": full lines 1258, barcode and count 1259, one barcode per line 1260).
//
// Here: the layout of the import table CdsImportacion (thirteen fields, the
// order in which a text file's columns feed them), the checks of a row as it
// is posted, in the screen's order and with its messages, the line each
// accepted row becomes in TRANSACCIONES_INVENTARIO, and the barcode tally of
// screen 1260. What the checks ask of the store goes through
// TCatalogoImportacion (the database's is TCatalogoImportacionBD,
// backoffice/inventory/CatalogoImportacion.h), so the rules run without a
// database too.
#include "backoffice/inventory/DocumentoAjuste.h"
#include "backoffice/inventory/NumeracionInventario.h"
#include "common/ClientDataSet.h"
#include "common/Moneda.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

enum class TTipoImportacionInventario {
    Entradas,          // 1257
    AjusteFisico,      // 1258
    AjusteAutomatico,  // 1259: barcode in column 10, count in column 5
    AjustePorBarras,   // 1260: one barcode per line
};

// The document class the import writes: "EB" for the entries, "IF" for the counts.
QString ClaseImportacion(TTipoImportacionInventario tipo);
// Whether the rows are counts (the line's quantity is count minus stock).
inline bool EsConteo(TTipoImportacionInventario tipo) { return tipo != TTipoImportacionInventario::Entradas; }

inline const QString kConceptoAjustePorBarras = QStringLiteral("AJUSTE POR INVENTARIO FISICO POR IMPORTACION");
inline const QString kMensajeSinTipoFisico =
    QStringLiteral("No existe un documento de tipo Inventario Fisico. Por favor verifique. ");
inline const QString kMensajeBarrasDesconocido =
    QStringLiteral("El artículo no está creado en la base de datos. Código de barras");

// What the checks read of the store. Every call may raise plataforma::Error
// (a database error), which rejects the row being checked.
class TCatalogoImportacion {
public:
    virtual ~TCatalogoImportacion() = default;
    // Whether PRODUCTO holds the code and subcode.
    virtual bool ProductoExiste(qint64 codigo, qint64 subcodigo) = 0;
    // The text of one of the product's columns (REFERENCIA, CODIGO_BARRAS,
    // TARIFA_IVA or NOMBRE); empty when the product is not there.
    virtual QString BuscarDatoArticulo(const QString& columna, qint64 codigo, qint64 subcodigo) = 0;
    // Code and subcode of the first product whose column (REFERENCIA or
    // CODIGO_BARRAS) holds valor.
    virtual std::optional<std::pair<qint64, qint64>> ProductoPorCampo(const QString& columna, const QString& valor) = 0;
    // The first product with the barcode (code 0 when none), with its name and reference.
    virtual TProducto ProductoPorBarras(const QString& barras) = 0;
    // Whether a type of LISTA_DOCUMENTOS has that code and class.
    virtual bool TipoDeClase(const QString& tipo, const QString& clase) = 0;
    // The first type of class "IF" with a code and a consecutive (Existe false when none).
    virtual TTipoDocumentoInventario PrimerTipoFisico() = 0;
    // Whether the store's lines already carry the document number.
    virtual bool DocumentoRegistrado(const QString& numero) = 0;
    // PARAMETROS_GENERALES.PERIODO_INICIAL (an invalid date for none).
    virtual QDate PeriodoInicial() = 0;
    // Whether UNIDAD holds the code.
    virtual bool UnidadExiste(qint64 codigo) = 0;
    // The product's stock at the date as CONSULTA_TOPES lists it, to four
    // decimals; 0 for a product it does not list.
    virtual Moneda Existencia(qint64 codigo, qint64 subcodigo, const QDate& fecha) = 0;
    // The product's unit cost after the date's movements (SALDOSALDIA).
    virtual Moneda CostoUnitario(qint64 codigo, qint64 subcodigo, const QDate& fecha) = 0;
};

// The thirteen fields of the import table in their declared order:
// DOCUMENTO, FECHA, CODIGO, SUBCODIGO, CANTIDAD, PRECIO_UNITARIO, CONCEPTO,
// NOMBRE (hidden; 60 characters on 1259, 256 elsewhere), REFERENCIA,
// CODIGO_BARRAS, TARIFA_IVA (hidden), TIPO, NUMERO; FECHA, TIPO and NUMERO
// required; ordered by DOCUMENTO. The data set is left closed.
void DefinirImportacionInventario(datos::TClientDataSet& cds, TTipoImportacionInventario tipo);
// The grid's columns, in the screen's order (TIPO, NUMERO, FECHA, CODIGO...).
QStringList ColumnasImportacionInventario();

// What a check that does not refuse the row has to say (screen 1260 lists
// some of its findings and keeps the row).
using TAvisoImportacion = std::function<void(const QString& texto)>;

// The checks of the current row of fila (in edit or insert), in the
// screen's order; a failed one raises plataforma::Error with its message,
// which rejects the row. They fill what the row takes from the store and,
// for a count, turn CANTIDAD from the count into count minus stock. hoy is
// the date of the barcode screens' documents. A row whose line would not
// fit the amounts the database stores is refused too.
void RevisarFilaImportacion(datos::TDataSet& fila, TTipoImportacionInventario tipo, TCatalogoImportacion& catalogo,
                            const QDate& hoy, const TAvisoImportacion& aviso = {});

// A row as the line TRANSACCIONES_INVENTARIO receives (without the store
// and the line number, which the writing gives).
struct TLineaImportada {
    QString Documento;  // the type's first four characters padded with blanks, the 8-digit number
    QDate Fecha;
    qint64 Codigo = 0;
    qint64 Subcodigo = 0;
    QString Nombre;
    QString Referencia;
    QString CodigoBarras;
    QString Concepto;
    double Cantidad = 0;  // entries: as read; counts: the difference to four decimals
    Moneda Precio;        // PRECIO_UNITARIO and COSTO_UNITARIO
    Moneda ValorTotal;    // Precio x Cantidad to cents
    QString Clase;        // "E", or "S" for a count below the stock
    QString Tipo;         // the document class
    int TarifaIva = 0;
    Moneda ValorIva;  // ValorTotal x TarifaIva / 100 to cents
};
// Raises plataforma::Error when an amount falls outside what Moneda holds.
TLineaImportada LineaImportada(const datos::TDataSet& fila, TTipoImportacionInventario tipo);

// Screen 1260's tally: the file read into CdsArchivotxt (CODIGO_BARRAS, then
// hidden CODIGO and SUBCODIGO), every known barcode counted once per line
// in CdsAcumulado (CODIGO_BARRAS, CODIGO, SUBCODIGO, CANTIDAD), in the order
// barcodes first appear.
class TConteoBarras {
public:
    TConteoBarras();
    TConteoBarras(const TConteoBarras&) = delete;
    TConteoBarras& operator=(const TConteoBarras&) = delete;

    datos::TClientDataSet CdsArchivotxt;
    datos::TClientDataSet CdsAcumulado;

    // As a file row is posted: its barcode looked up in catalogo; a known
    // one counted (and its code kept in the row), false for a blank or
    // unknown one, which counts nothing.
    bool ContarFila(TCatalogoImportacion& catalogo);
    // The tally's rows posted into the import table, each with its barcode
    // and count (CANTIDAD); a row the table refuses goes to rechazada with
    // its error and the others go on. Returns the rows accepted.
    int PasarAImportacion(datos::TClientDataSet& importacion,
                          const std::function<void(const plataforma::Error& error)>& rechazada);
};
