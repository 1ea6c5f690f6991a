#pragma once
// The accounting entry exports and the movement exports: the accounting
// document code, the invoice document number, the digit count's check, the
// entry procedures and the queries that fill the export screens' grids.
//
// GENERA_ASIENTO and GENERA_ASIENTO_INV empty the work table
// ASIENTO_CONTABLE and fill it; the callers run them, and read the table, in
// a read-committed transaction they never commit: what one back-office user
// leaves there is never seen by another, a run does not wait for another's
// rows, and everything goes when the transaction rolls back.
#include "backoffice/interchange/Exportacion.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

// The 12-character document code of the entry procedures: the type cut or
// blank-padded to 4 characters, then the number read leniently
// (CadenaANumero) in its shortest decimal form, zero-padded on the left and
// cut to its last 8 characters. "EC" and "1" give "EC  00000001".
QString CodigoDocumentoContable(const QString& tipo, const QString& numero);

// The number preceded by `digitos` zeros and cut to its last `digitos`
// characters: "123" with 8 gives "00000123", with 2 "23".
QString NumeroDocumentoFactura(const QString& numero, int digitos);

// The digit count of the invoice number (1 to 40) as typed: the value kept
// and, when it had to be changed, the error to show.
struct TDigitosFactura {
    int Valor = 8;
    QString Mensaje;
};
inline constexpr int kMaximoDigitosFactura = 40;
// Empty (or not a number): 1 with "En campo solo permite valores numericos";
// above 40: 40 with "El maximo valor para el campo es de 40."; negative: 1
// with "El valor no puede ser negativo"; zero: 1 with "El valor no puede ser
// cero"; any other whole number as it is.
TDigitosFactura RevisarDigitosFactura(const QString& texto);

// What the sales and inventory entry dialogs pass on.
struct TParametrosAsiento {
    QDate Inicial;
    QDate Final;
    QDate Asiento;
    QString Tipo;         // as typed
    QString Numero;       // as typed
    QString Nit;          // the occasional customer's identification
    QString Descripcion;  // and name
    QString Centro;       // the cost centre
    int ConCliente = 0;   // "Mostar tercero": 0 grouped, 1 per customer
};

// EXECUTE PROCEDURE GENERA_ASIENTO / GENERA_ASIENTO_INV in tr with the
// dates (date part), the occasional customer and the document code (and,
// for sales, CON_CLIENTE). Raise the procedure's fb::Error.
void GenerarAsientoVentas(fb::Transaction& tr, const TParametrosAsiento& p);
void GenerarAsientoInventario(fb::Transaction& tr, const TParametrosAsiento& p);

// A query with its parameters by name.
struct TConsultaExportacion {
    QString Sql;
    QVariantMap Parametros;
};

// The rows of ASIENTO_CONTABLE in the table's order behind FECHA_ASIENTO,
// TIPO and NUMERO as typed and CENTRO_COSTO.
TConsultaExportacion ConsultaAsiento(const TParametrosAsiento& p);
// The rows of GENERA_ASIENTO_CARTERA: FECHA, DOCUMENTO, CUENTA, NATURALEZA,
// VALOR, CENTRO_COSTO, NIT, BENEFICIARIO, DETALLE.
TConsultaExportacion ConsultaAsientoCartera(const QDate& inicial, const QDate& final, const QString& centro);
// The inventory lines dated from the day before `inicial` to `final`, with
// the warehouse and cost centre given.
TConsultaExportacion ConsultaMovimientoInventario(const QDate& inicial, const QDate& final, qint64 bodega,
                                                  const QString& centro);

// The sales movement dialog's choices.
struct TParametrosVentas {
    QDate Inicial;
    QDate Final;
    qint64 Bodega = 0;
    qint64 Lista = 0;
    QString TipoDocumento;
    int Digitos = 8;
    bool Agrupar = false;    // the article layout
    QString NumeroAgrupado;  // the article layout's document number
    QString Cliente;         // and its customer and seller identifications
    QString Vendedor;
};
// One row per sale line (NUMERO_DOCUMENTO is left empty: the screen writes
// it per row with NumeroDocumentoFactura).
TConsultaExportacion ConsultaVentasLineas(const TParametrosVentas& p);
// One row per concept code, subcode and class, summed.
TConsultaExportacion ConsultaVentasArticulos(const TParametrosVentas& p);

// The columns of the five grids, in their order and with their titles.
const std::vector<TColumnaExportacion>& ColumnasAsiento(bool inventario);
const std::vector<TColumnaExportacion>& ColumnasAsientoCartera();
const std::vector<TColumnaExportacion>& ColumnasMovimientoInventario();
const std::vector<TColumnaExportacion>& ColumnasVentasLineas();
const std::vector<TColumnaExportacion>& ColumnasVentasArticulos();
