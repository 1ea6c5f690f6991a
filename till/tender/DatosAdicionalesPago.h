#pragma once
// What stands behind a card, cheque or voucher amount of the tender: the
// split of one payment means over several items (TDistribucionPago, behind
// TFrmPsEstDatosAdicionalesPrincipal) and the details of one item
// (TDetallePago, behind TFrmPsEstDatosAdicionales). Both work on a
// payment-detail set that belongs to the caller, of CdsModalidadPago's layout
// (DefinirCdsModalidadPago, ConjuntosVenta.h; keyed MODALIDAD_PAGO;ITEM):
// the tender passes the capture screen's set, the notebook-payment dialogs
// their own.
//
// The dialogs react to three key bindings their caller hands them
// (TTeclasDialogo: function codes 12 accept or advance, 14 cancel, 15 the
// whole amount), Windows virtual-key codes with their modifier code as
// FUNCIONXTECLA keeps them.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"

#include <QString>
#include <Qt>
#include <QtGlobal>

#include <array>

namespace fb {
class Transaction;
}

// ---- Key bindings ------------------------------------------------------------------

// One binding: modifier code (0 none, 1 Ctrl, 2 Shift, 3 Alt) and Windows
// virtual-key code; 0 and 0 when nothing is bound.
struct TEnlaceTecla {
    qint32 Combinacion = 0;
    qint32 Tecla = 0;
};

struct TTeclasDialogo {
    TEnlaceTecla Aceptar;        // function 12
    TEnlaceTecla Cancelar;       // function 14
    TEnlaceTecla ValorCompleto;  // function 15
    // The three bindings of the station file (BuscarTeclaFuncion).
    static TTeclasDialogo DeEstacion();
};

// False for Shift, Ctrl or Alt themselves (virtual keys 16-18) pressed with
// a modifier. Otherwise codigo becomes 12, 14 or 15 when the key with its
// modifier code (Alt before Shift before Ctrl) is that binding (the later
// of two equal bindings wins), else 0, and the answer is True.
bool TeclaFuncion(Qt::KeyboardModifiers modificadores, quint16 tecla, qint16& codigo, const TTeclasDialogo& teclas);

// ---- Messages -----------------------------------------------------------------------

inline const QString kMensajeSobreDistribucion = QStringLiteral(
    "Se asigno un valor mayor que el valor de la forma de pago. Verifique y digite nuevamente los valores.");
inline const QString kPreguntaEliminarLinea = QStringLiteral("¿Desea realmente eliminar esta linea?");

// Payment means with details.
enum : int { kTarjetaDebito = 2, kTarjetaCredito = 3, kCheque = 4, kBono = 5 };

// ---- The split --------------------------------------------------------------------------

// The split of one means' amount over its items: CdsPrincipal holds one row
// per item (ITEM, NUMERO_TARJETA, ENTIDAD as the entity's name, VALOR with
// the aggregate TOTAL); Saldo is what is left to distribute.
class TDistribucionPago {
public:
    TDistribucionPago();
    TDistribucionPago(const TDistribucionPago&) = delete;
    TDistribucionPago& operator=(const TDistribucionPago&) = delete;

    // Inputs, set before Abrir.
    int Modalidad = 0;
    Moneda ValorModalidad;
    datos::TClientDataSet* DetallesPago = nullptr;

    datos::TClientDataSet CdsPrincipal;
    Moneda Saldo;

    // Caption and height by means, and the titles of the number and entity
    // columns.
    QString Titulo() const;
    int Alto() const;
    QString TituloNumero() const;
    QString TituloEntidad() const;

    // One row per detail row of the means: its ITEM, number, entity name and
    // its VALOR when that is neither 0 nor above the amount, else the whole
    // amount; Saldo computed, the first row current. New rows take the item
    // after the highest.
    void Abrir();
    // Saldo := ValorModalidad - TOTAL when TOTAL has a value.
    void CalcularSaldo();
    // A cell entered: Saldo computed and, when something is left and the
    // row holds no amount yet, the row takes it. An amount the cashier typed
    // on a row is never replaced by moving onto it.
    void EntrarCelda();
    // The current row's amount (0 when empty).
    Moneda ValorActual() const;
    qint16 ItemActual() const;
    // Whether leaving the current row may append one: not when it holds no
    // amount while something is left to distribute.
    bool PermiteAgregar() const;
    // The details of the current item came back: its entity and number.
    void AsignarDetalle(const QString& nombreEntidad, const QString& numero);
    // Deletes the current row, computes Saldo, goes to the first row.
    void EliminarLinea();
    // Function 15: an empty row takes what is left.
    void ValorCompleto();
    // Function 12 may accept: the row is empty and nothing is left.
    bool PuedeAceptar() const;
    // Writes the amounts back to the caller's rows of the means: each item's
    // VALOR; a detail row left at 0, or whose item was deleted here, is
    // deleted. False, and nothing written, when more than the amount was
    // distributed (Saldo below 0).
    bool EscribirDetalles();

private:
    void NuevaFila(datos::TDataSet& ds);
    qint16 contador_ = 0;
};

// ---- The details of one item ----------------------------------------------------------

// Where a row of the details dialog goes: the tops of its label and control,
// and whether it shows.
struct TUbicacionCampo {
    int Fila = 0;  // 1 to 7
    bool Visible = true;
    int ArribaEtiqueta = 0;
    int ArribaControl = 0;
};

// The details of item Item of means Modalidad: the row of DetallesPago
// edited (or added), the entity and administrator lists read through
// Transaccion (the station database), and what closing writes.
class TDetallePago {
public:
    TDetallePago();
    TDetallePago(const TDetallePago&) = delete;
    TDetallePago& operator=(const TDetallePago&) = delete;

    // Inputs, set before Abrir.
    int Modalidad = 0;
    qint16 Item = 0;
    datos::TClientDataSet* DetallesPago = nullptr;
    fb::Transaction* Transaccion = nullptr;
    QString Titular;
    QString NombreAlmacen;
    // Outputs of an accepted dialog.
    QString NombreEntidadElegida;
    QString NumeroElegido;

    // CODIGO, DESCRIPCION of the means' entities (ENTIDAD by TIPO, and
    // CLASE_TARJETA for cards) ordered by DESCRIPCION; CODIGO, NOMBRE of the
    // administrators and sub-administrators ordered by NOMBRES.
    datos::TClientDataSet CdsEntidades;
    datos::TClientDataSet CdsAdministradores;

    // Starts Transaccion when it is not active (ended again by Cerrar), reads
    // the lists, edits the row (Modalidad, Item) or adds it, gives an empty
    // TITULAR the default holder and, when the row has no entity of the list
    // yet, the first entity. Database errors reach the caller (the
    // transaction it started is rolled back).
    void Abrir();
    // Accepted: the chosen entity's name and the number go to the outputs,
    // NOMBRE_ENTIDAD and BONO_INTERNO ("S" for a voucher of the store
    // itself). Not accepted: entity, its name, number, holder, phone,
    // authorisation and authoriser cleared, BONO_INTERNO "N", the
    // consignment date today. The row is posted; the transaction Abrir
    // started is rolled back.
    void Cerrar(bool aceptado);

    // By means: caption (with " (BONO INTERNO) " for a store voucher), row
    // pattern, height, last row, whether rows 6 and 7 show, row labels.
    QString Titulo(bool bonoInterno = false) const;
    QString Patron() const;
    int Alto() const;
    int UltimaFila() const;
    bool ConFechaYAutorizacion() const { return Modalidad == kCheque; }
    QString Etiqueta(int fila) const;
    // The seven rows placed by a pattern ('S' shows the row): visible rows
    // packed from the top.
    static std::array<TUbicacionCampo, 7> DisponerCampos(const QString& patron);

    // The entity's name equals the store's, in upper case.
    bool EsBonoInterno(const QString& nombreEntidad) const;
    // DESCRIPCION of an entity of the list; empty when it is not there.
    QString NombreEntidad(qint32 codigo) const;
    qint32 EntidadActual() const;
    bool EsBonoInternoActual() const;

    // The detail row being edited (valid between Abrir and Cerrar).
    datos::TField& Campo(const QString& nombre) const;
    // Writes one field of the row and posts it (an invalid value clears).
    void FijarCampo(const QString& nombre, const QVariant& valor);

private:
    void LeerListas();
    bool iniciada_ = false;
};
