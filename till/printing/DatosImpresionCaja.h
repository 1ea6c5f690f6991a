#pragma once
// The till's print data sets (the CdsImp... sets of DMPrincipal) as the
// layouts of the store want them, and the routines that copy an open
// document into them.
//
// A layout names print variables by number; each print set is prepared for
// one class letter, and only the variables of that class become its fields
// (text fields named by the number, VARIABLES.TAM long, 40 when the variable
// has no row there). Master classes: M sale, F sales invoice, E delivery
// control, P layaway, Z quote, D return and adjustment note, B voucher, R
// withdrawal. Line classes: T, S, N, Q, L, V, K; a line set has in addition
// the integer fields Consecutivo, Codigo_concepto and Subcodigo and a
// primary index on Consecutivo. Tax sets ("I") keep their four double
// fields "45" base plus VAT, "46" base, "47" rate, "48" VAT, ordered by "47".
//
// Each class keeps the list (variable, source field) of its last
// preparation; the fillers copy the source's fields through it. Variables
// of a class without a source field (19, 20, 22, 29, 32, 33, 35, 39, 44, 303
// of the masters, 24 of the voucher) are fields of the set but are left to
// the printing code.
//
// The fillers work on the print sets of the data module they are given; a
// filler whose set is not prepared (closed) does nothing.
#include "common/ClientDataSet.h"
#include "platform/Moneda.h"

#include <QString>

#include <vector>

class TDMPrincipal;
struct TDatosVenta;

// One entry of a class's variable list.
struct TImpresion {
    qint16 Variable = 0;  // also the field name in the print set
    QString Campo;        // the source field in the document's data set
};

// Which layout groups were prepared: the sale flag (the last of the
// preparations of the sales invoice, delivery, layaway, quote and sale
// layouts decides), the return flag (return, then adjustment note), and the
// voucher's and the withdrawal's own.
struct TFormatosPreparados {
    bool Venta = false;
    bool Devolucion = false;
    bool Bono = false;
    bool Retiro = false;
};
extern TFormatosPreparados FormatosPreparados;

// The variable numbers of a class; false for a letter that is no class.
bool EsVariableDeClase(QChar clase, int variable);
// The source field of a variable in a class; empty when the printing code
// fills it (or the variable is not of the class).
QString CampoFuenteImpresion(QChar clase, int variable);
bool EsClaseLinea(QChar clase);
// The list of the last preparation of the class.
const std::vector<TImpresion>& ListaImpresion(QChar clase);

// Defines a tax print set's four fields and its order (closed).
void DefinirCdsImpuestosImpresion(datos::TClientDataSet& ds);

// Prepares the print sets of layout formato (the FORMAS code as text) for
// the classes given; a blank (' ') line or tax class means no such set.
// Reads through DMImpresion, which must be bound to the database of the
// layouts (the station file at the till). preparado is false and the
// sets untouched when formato is empty; a layout without any variable of
// the master class clears formato, leaves the master set closed and answers
// false. Database errors raise fb::Error.
void PrepararDatosImpresion(bool& preparado, QString& formato, QChar claseMaestro, QChar claseLinea,
                            QChar claseImpuestos, datos::TClientDataSet* maestro, datos::TClientDataSet* linea,
                            datos::TClientDataSet* impuestos);

// ---- Line fillers: the source's current line into its print row ------------
// (the row with the same Consecutivo is replaced). Kind "S" and the sale
// flag, except LlenarImpDetalle of any other kind (return lines into
// CdsImpDetDev, list V, return flag; a copy that fails is skipped) and
// LlenarImpDetNae (return flag).
void LlenarImpDetalle(TDMPrincipal& dm, const datos::TDataSet& fuente, const QString& tipo);
void LlenarImpDetalleDist(TDMPrincipal& dm, const datos::TDataSet& fuente, const QString& tipo);
void LlenarImpDetalleCen(TDMPrincipal& dm, const datos::TDataSet& fuente, const QString& tipo);
void LlenarImpDetalleCot(TDMPrincipal& dm, const datos::TDataSet& fuente, const QString& tipo);
void LlenarImpDetalleSep(TDMPrincipal& dm, const datos::TDataSet& fuente, const QString& tipo);
void LlenarImpDetalleBono(TDMPrincipal& dm, const datos::TDataSet& fuente, const QString& tipo);
void LlenarImpDetNae(TDMPrincipal& dm, const datos::TDataSet& fuente);

// A document read back from the crash-safe copy: with the sale flag, every
// line into the sale print lines, then the print row of the last line (the
// empty entry line) dropped. The cursor stays where it was.
void LlenarImpDetalleRecuperado(TDMPrincipal& dm, datos::TClientDataSet& lineas);

// ---- Master fillers: the header into the one row of the master set ---------
// LlenarImpMayor: kind "S" CdsImpMayor (list M, sale flag), kind "D"
// CdsImpMayDev (list D, return flag). The change and the amount paid print
// as absolute plain numbers ("0" when empty; a sale whose change is empty
// and whose amount due is negative prints the amount due). A sale master
// whose source lacks a listed field raises plataforma::Error "Error en la
// variable <n>. No se encuentra el nombre del campo <field>"; the return
// masters skip it.
void LlenarImpMayor(TDMPrincipal& dm, const datos::TDataSet& fuente, const QString& tipo);
void LlenarImpMayorDist(TDMPrincipal& dm, const datos::TDataSet& fuente, const QString& tipo);
void LlenarImpMayorCen(TDMPrincipal& dm, const datos::TDataSet& fuente, const QString& tipo);
void LlenarImpMayorCot(TDMPrincipal& dm, const datos::TDataSet& fuente, const QString& tipo);
void LlenarImpMayorSep(TDMPrincipal& dm, const datos::TDataSet& fuente, const QString& tipo);
void LlenarImpMayNae(TDMPrincipal& dm, const datos::TDataSet& fuente);

// ---- Tax fillers: one row per row of the bases (BASE, VALOR, TARIFA) -------
// rounded to cents; the set is emptied first.
void LlenarImpImpuestos(TDMPrincipal& dm, datos::TDataSet& bases);
void LlenarImpImpuestosDist(TDMPrincipal& dm, datos::TDataSet& bases);
void LlenarImpImpuestosCot(TDMPrincipal& dm, datos::TDataSet& bases);
void LlenarImpImpuestosSep(TDMPrincipal& dm, datos::TDataSet& bases);

// ---- Vouchers and withdrawal slips (one row each) ---------------------------
// The voucher's variables of list B from the voucher data set; 300 and 301
// as the absolute amount.
void LlenarImpBono(TDMPrincipal& dm, const datos::TDataSet& bono);
// Every variable of the withdrawal layout: 7-11 the store, 12 the shift, 13
// the till, 17 the cashier (from the header maestro), 112-114 empty, 434
// venta.TextoRetiro, 435 the amount withdrawn, 436 venta.AdministradorRetiro,
// any other "(Sin asignar)".
void LlenarImpRetiro(TDMPrincipal& dm, const TDatosVenta& venta, const datos::TDataSet& maestro,
                     const Moneda& valorRetiro);
inline const QString kSinAsignar = QStringLiteral("(Sin asignar)");

// ---- The capture screen's print sets ------------------------------------------
struct TAlmacen;
// Binds the print module's layout tables to the station file and prepares
// the sales invoice, delivery control, layaway, quote, sale, return and
// adjustment-note layouts of almacen (tax class "I" each), setting the sale
// and return flags; codes of layouts without header variables are cleared.
void PrepararImpresionCaptura(TAlmacen& almacen);
// At closing: the layout tables unbound, the sale and return print sets and
// the voucher's and withdrawal's closed, every flag off.
void CerrarImpresionCaptura();
