#pragma once
// The return of an invoice and the adjustment note to an equivalent document
// at the till, without widgets: the day's documents a note can take (a
// TBaseFecha of the screen's own), and the steps of picking one of them (its
// CUFE, the cashier's right, how it is returned) before the screen loads it
// into the capture sets (TCargaFactura). The two screens are one
// implementation; TDiferenciasDevolucion holds what differs between them.
// The refund split of the Total in return mode (TRepartoDevolucion) closes
// the file.
#include "till/documents/DocumentosDia.h"
#include "till/returns/CargaDevolucion.h"

#include "platform/Moneda.h"

#include <QStringList>

#include <array>

#include <functional>

// What the return screen and the adjustment-note screen do differently.
struct TDiferenciasDevolucion {
    QString Titulo;            // the screen's caption
    QStringList Motivos;       // the five reasons (positions 1 to 5)
    QString Etiqueta;          // the capture screen's title after the load
    QString SinDocumentos;     // the list is empty
    QString CufeRequerido;     // the CUFE was not typed
    QString SinPermiso;        // no right and no authorisation
    QString PreguntaCompleta;  // complete or partial
    QString PreguntaCredito;   // a credit invoice with an open balance
    QString SaldoNegativo;     // a credit whose open balance is below 0
    TOpcionesBaseFecha::Lista Listado;
    int TipoNota;      // CdsMaestro.TIPO_NOTA after a load
    bool NotaParcial;  // partial quantities through TFrmPsEstNotaParcial

    static const TDiferenciasDevolucion& Devolucion();
    static const TDiferenciasDevolucion& NotaAjuste();
};

// The steps of a pick: each may end the pick with the screen still open.
class TDevolucionFactura {
public:
    TDevolucionFactura(const TDiferenciasDevolucion& diferencias, TCapturaVenta& captura);

    const TDiferenciasDevolucion& Diferencias;
    TBaseFecha Dia;

    // The return's state (reset by Elegir).
    int ModoDevolucion = 1;  // 1 complete, 2 partial
    double AbonosDevolver = 0;
    bool TieneDevParcial = false;
    QString CufeDigitado;

    // The till's settings (the data module's by default): 'C' networked or
    // 'L' offline, the cashier's DEVOLVER_FACTURA, the store connection the
    // credit and CUFE reads run on (IBDtbAdmin).
    QChar TipoConexion;
    QString DevolverFactura;
    fb::Database* Almacen = nullptr;
    // The CUFE dialog: true with OK, the typed text in cufe.
    std::function<bool(QString& cufe)> PedirCufe;
    // The administrator's authorisation in mode 'M': true when given.
    std::function<bool()> Autorizar;

    // The current row of the list.
    TFacturaElegida FacturaActual() const;
    // Picks the current row: the empty list, the CUFE, the right and the
    // mode (writing TIPO_DEV, VR_DEV_ABONOS and DEV_CARTERA, the partial and
    // complete marks and DiaOrigen on the capture). True when the invoice is
    // to be loaded now; false when the pick ended with its message (or the
    // cashier's No), nothing loaded.
    bool Elegir(const QDate& fecha);

private:
    bool ObtenerCufe(const TFacturaElegida& f);
    bool DecidirModo(const TFacturaElegida& f, const QDate& fecha);
    void PruebaRetenciones(const TFacturaElegida& f, const QDate& fecha);
    void Encabezado(const char* campo, const QVariant& valor);

    TCapturaVenta& captura_;
};

// ---- The refund split (TFrmPsEstDevolucion) -----------------------------------------------------

// The six refund fields the cashier edits, in the order of the edits (means
// 1, 2, 3, 4, 5 and 8); DEV_CREDITO is the rules' own.
inline const std::array<const char*, 6> kCamposDevolucion = {"DEV_EFECTIVO", "DEV_TDEBITO", "DEV_TCREDITO",
                                                             "DEV_CHEQUE",   "DEV_BONO",    "DEV_VALE"};
// Their captions when the store names none.
inline const std::array<const char*, 6> kTitulosDevolucion = {
    "Efectivo:", "Tarjeta Débito:", "Tarjeta de Crédito:", "Cheque:", "Bonos:", "Vales:"};
// The payment means (1 to 8) of each edit.
inline constexpr std::array<int, 6> kMediosDevolucion = {1, 2, 3, 4, 5, 8};

// The refund rules over the capture's master row (CdsMaestro).
class TRepartoDevolucion {
public:
    explicit TRepartoDevolucion(TCapturaVenta& captura) : captura_(captura) {}

    // Showing: the live amounts on, the seven refunds 0; with DEV_CARTERA 1
    // DEV_CREDITO takes the amount still to refund. True when the six edits
    // are enabled (not DEV_CARTERA 1).
    bool Iniciar();
    // FaltaPorDevolver as the capture computes it.
    double FaltaPorDevolver() const;
    // The amount code 15 puts in an edit showing texto ("" or "0.00" only,
    // and the amount above 0); empty when it changes nothing.
    QString Completar(const QString& texto) const;
    // The split by DEV_CARTERA: 0 the six make |TOTAL_NETO| of the lines,
    // 1 they make 0, 2 they make VR_DEV_ABONOS. A split that does not match
    // puts the six to 0 (false, no message); with 2 DEV_CREDITO takes
    // |TOTAL_NETO| - every refunded means.
    bool Aceptar();
    // Closing: without acceptance the seven refunds go back to 0; the live
    // amounts stop.
    void Cerrar(bool aceptado);
    // A refund field of the master row set and posted (the edits write
    // through it).
    void Poner(const char* campo, double valor);

private:
    Moneda Suma() const;
    TCapturaVenta& captura_;
};
