#pragma once
// The transfer-receipt import without its window
// (TFrmPsImportacionEntradaTraslado, backoffice/interchange/UntPsImportacionEntradaTraslado.h,
// option 1272): the records of a transfer file (backoffice/inventory/ArchivoTraslado.h)
// read into the 23 fields of DisenoImportacionEntradaTraslado, each checked
// in order as it is posted, and the accepted ones stored as one inventory
// entry of class "ET", the receipt.
//
// The receipt's number is the first ET type's consecutive as it stands when
// "Guardar" takes that type's row (BloquearNumeracion), not as the screen
// read it when it opened: two clients receiving at once take two numbers.
// Its lines are numbered 1, 2, 3 in reading order, so records of two sending
// documents of one date never collide on the line's key. The lines, the
// yearly balances and the type's next consecutive are written in the
// screen's transaction and committed together.
#include "backoffice/inventory/ImportacionInventario.h"
#include "backoffice/inventory/NumeracionInventario.h"
#include "backoffice/inventory/SalidaTraslado.h"
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QString>

#include <memory>

inline const QString kMensajeSinTipoEntradaTraslado =
    QStringLiteral("No se ha definido documentos de clase entrada por traslado");

// The first type of class "ET" by its code (Existe false when none).
TTipoDocumentoInventario PrimerTipoEntradaTraslado(fb::Transaction& tr);

// What the checks of one reading share: the receiving store, the receipt's
// type and the number shown (the type's consecutive as read when the screen
// opened), and the counter of the class-24 records.
struct TRecepcionTraslado {
    int Almacen = 0;
    TTipoDocumentoInventario Tipo;
    int Clase24 = 0;
    QString Numero() const { return NumeroDocumentoInventario(Tipo.Tipo, Tipo.Consecutivo); }
};

// The 23 fields into cds (closed, without fields); no unique index.
void DefinirImportacionEntradaTraslado(datos::TClientDataSet& cds);

// The checks of the current row (in edit or insert), in their order, with
// their messages: a refusal raises plataforma::Error. A record of a 20-field
// transfer file, without ALMACEN_ORIGEN, takes its ALMACEN (the sending
// store) as that before ALMACEN becomes the receiving store. Raises
// plataforma::Error too for an amount outside what the line holds.
void RevisarFilaEntradaTraslado(datos::TDataSet& fila, TRecepcionTraslado& recepcion, TCatalogoImportacion& catalogo);

// DOCUMENTO_ORIGEN of a record: TIPO_ORIGEN padded with blanks to 4, then
// NUMERO (an all-digit one zero-padded to 8).
QString DocumentoOrigenTraslado(const QString& tipoOrigen, const QString& numero);

class TGrabacionEntradaTraslado {
public:
    TGrabacionEntradaTraslado(fb::Transaction& tr, int almacen, const QString& tipo);
    ~TGrabacionEntradaTraslado();
    TGrabacionEntradaTraslado(const TGrabacionEntradaTraslado&) = delete;
    TGrabacionEntradaTraslado& operator=(const TGrabacionEntradaTraslado&) = delete;

    // Before the first row: the type's row taken (a holder is waited for,
    // then the engine's lock conflict raised), the receipt's number read
    // under it, the lines numbered from 1 again.
    void Iniciar();
    // The current accepted row as the receipt's next line, with the
    // product's yearly balances from its date.
    void Grabar(const datos::TDataSet& fila);
    // After the last row (also when there was none): the type's consecutive
    // moves on past the receipt's.
    void Terminar();

    const QString& Numero() const { return numero_; }
    int Lineas() const { return linea_; }

private:
    fb::Transaction& tr_;
    int almacen_;
    QString tipo_;
    QString consecutivo_;
    QString numero_;
    int linea_ = 0;
    std::unique_ptr<fb::Query> insertar_;
    std::unique_ptr<TSaldosAnuales> saldos_;
};
