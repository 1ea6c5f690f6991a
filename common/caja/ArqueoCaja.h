#pragma once
// The cash audit of one shift: the cashier counts the drawer by
// denomination and confirms, per payment means, the amount present against
// the amount the system expects (ARQUEO_CAJA_ESP). The count is kept in
// BITACORA_TURNOSD and printed as a voucher through a stored layout.
//
// This is the audit's logic, without widgets: the form
// (common/caja/UntPsEstArqueoCaja.h) holds one and calls it; tests drive it
// directly. The till opens it on the station database for today's shift,
// the back office on the store database for a past shift, with its own
// transaction kept open (TransaccionPropia).
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"
#include "platform/Moneda.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>

// A key bound to a function of the audit: modifier code (0 none, 1 Ctrl,
// 2 Shift, 3 Alt) and Windows virtual-key code.
struct TTeclaArqueo {
    qint32 combinacion = 0;
    qint32 tecla = 0;
};

inline const QString kTituloArqueo = QStringLiteral("  Arqueo de caja");
inline const QString kPreguntaDiferenciasArqueo =
    QStringLiteral("Hay diferencias en el arqueo. ¿Desea seguir el proceso de todas las formas?");
// The back office's voucher layout when ALMACEN.FORMATO_ARQUEO is 0.
inline constexpr int kFormatoArqueoPredeterminado = 1001;

// The eleven denominations, by position 1 to 11; 1 is "Otras
// denominaciones", whose amount is typed directly. Positions 1-6 are notes,
// 7-11 coins.
inline constexpr int kDenominaciones = 11;
inline constexpr int kUltimoBillete = 6;
inline constexpr std::array<qint32, kDenominaciones> kValoresDenominacion = {50000, 20000, 10000, 5000, 2000, 1000,
                                                                             500,   200,   100,   50,   1};

class TArqueoCaja {
public:
    // All reads and writes go to db through tr (the form's database).
    TArqueoCaja(fb::Database& db, fb::Transaction& tr);
    ~TArqueoCaja();
    TArqueoCaja(const TArqueoCaja&) = delete;
    TArqueoCaja& operator=(const TArqueoCaja&) = delete;

    // ---- The opener's inputs, set before Abrir -------------------------------
    bool TransaccionPropia = false;  // the opener owns tr: it is neither started nor ended here
    qint32 Almacen = 0;
    qint32 Cajero = 0;
    qint32 Caja = 0;
    qint32 Turno = 0;
    QDateTime FechaTurno;
    // Find the shift's log row and the saved audit by FechaTurno; false:
    // by today's date (the till).
    bool UsarFecha = false;
    QString FormatoArqueo;      // voucher layout code; empty: no voucher
    TTeclaArqueo TeclaAvanzar;  // function 12
    TTeclaArqueo TeclaCerrar;   // function 14
    TTeclaArqueo TeclaCopiar;   // function 15

    // ---- Opening and closing ---------------------------------------------------
    // Clears the counts, starts tr when it is not active, reads the header,
    // the shift's log row, the payment means with their expected amounts and
    // the saved audit of the shift. Database errors reach the caller.
    void Abrir();
    // Ends tr when Abrir started it and the opener does not own it.
    void Cerrar();

    // The header, read by Abrir.
    QString NombreCajero, NombreCaja, NombreTurno;
    QTime HoraInicio, HoraFinal;  // HoraFinal is the clock's while the shift runs
    Moneda Base;                  // the shift's initial amount (MONTO_INICIAL)
    QString TextoFecha() const;   // "dd-mmm-yyyy"
    QString TextoHoraInicio() const;
    QString TextoHoraFinal() const;
    QString TextoBase() const;  // "$ 0,.00"

    // ---- The count ---------------------------------------------------------------
    // Position 1 to 11; the count of position 11 is the amount of other
    // money. Setting a count recomputes the totals and the counted cash
    // (ARQUEO of means 1).
    void FijarCantidad(int posicion, Moneda cantidad);
    Moneda Cantidad(int posicion) const;
    Moneda Valor(int posicion) const;  // value x count
    Moneda TotalBilletes() const;
    Moneda TotalMonedas() const;
    Moneda TotalEfectivo() const { return TotalBilletes() + TotalMonedas(); }
    QString TextoTotalEfectivo() const;  // "TOTAL EFECTIVO: $" + cash total

    // The payment-means grid, indexed by MODALIDAD_PAGO: MODALIDAD_PAGO,
    // NOMBRE, ENCAJA, CAJASINBASE, ARQUEO (the only editable field),
    // DIFERENCIA (calculated); aggregates TOTAL_ENCAJA, TOTAL_ARQUEO,
    // TOTAL_DIFERENCIA, TOTAL_SINBASE.
    datos::TClientDataSet CdsArqueo;
    qint32 UltimaModalidad() const { return ultimaModalidad_; }
    Moneda Total(const QString& agregado) const;
    // Whether a minus sign may be typed in ARQUEO of the current row (its
    // expected amount is negative).
    bool AceptaNegativo() const;
    // Function 15: ARQUEO of the current row := ENCAJA.
    void CopiarEnCaja();
    // Whether confirming must ask about differences.
    bool HayDiferencias() const { return Total(QStringLiteral("TOTAL_DIFERENCIA")) != Moneda(); }

    // Confirming (function 12 on the last row): posts the grid, asks
    // kPreguntaDiferenciasArqueo when the totals differ (No: false, nothing
    // saved), prepares the voucher and saves. True when saved.
    bool Confirmar();

    // ---- Stored audit ------------------------------------------------------------
    // Reloads the saved audit of the shift (store, till, cashier, shift, day).
    void LlenarDatosExistentes();
    // Deletes the saved audit of the shift; commits retaining. Starts and
    // ends tr itself when it is not active.
    void BorrarArqueo();
    // Replaces the saved audit with the current count, as one unit: the
    // delete and every insert in tr, committed once; on any failure nothing
    // changes and the error reaches the caller.
    void GrabarArqueo();
    // Called after each insert of GrabarArqueo (tests interrupt a save).
    std::function<void(int filas)> DespuesDeInsertar;

    // ---- The voucher -------------------------------------------------------------
    // Points the print data module's layout tables at db and tr and builds
    // the print sets of FormatoArqueo (nothing when it is empty); true when
    // the layout has objects to print.
    bool PrepararImpresion();
    bool ImpresionPreparada() const { return preparada_; }
    // Prints the voucher to destino (impresion::kDestino*); the print
    // result (1 printed, 0 failed), or 1 when nothing was prepared.
    int ImprimirArqueo(qint16 destino = 0);
    // The name the voucher prints under (the preview's title, the PDF of a
    // print without a printer): "Arqueo_<till>_<yyyymmdd>_<shift>".
    QString NombreArqueoImpreso() const;
    // The print sets, fields named by variable number: the audit's row, the
    // payment means, and the (empty) tax set.
    datos::TClientDataSet CdsImpArqueo;
    datos::TClientDataSet CdsImpModalidades;
    datos::TClientDataSet CdsImpImpuestos;
    // Fills the audit row and the payment-means rows (done by ImprimirArqueo).
    void LlenarImpresion();

private:
    QDate DiaConsulta() const;  // per UsarFecha
    // :almacen, :fecha, :usuario, :caja and :turno of the shift's rows.
    void ClavesTurno(fb::Query& q) const;
    void Borrar();
    void DefinirCdsArqueo();
    void ActualizarTotales();
    Moneda Retiros();
    QString NombreAlmacen();

    fb::Database& db_;
    fb::Transaction& tr_;
    bool iniciada_ = false;
    bool horaFinalFija_ = false;
    std::array<Moneda, kDenominaciones> cantidades_{};
    qint32 ultimaModalidad_ = 0;
    bool preparada_ = false;
};

// What the shift should hold of one payment means (ARQUEO_CAJA_ESP) on the
// database and transaction given; tr must be active. 0 without a row.
Moneda TotalArqueoModalidad(fb::Database& db, fb::Transaction& tr, qint32 almacen, qint32 turno, qint32 caja,
                            qint32 cajero, qint32 modalidad, const QDate& fecha);

// The inputs every opener sets: the shift and the voucher layout.
void EntradasArqueo(TArqueoCaja& arqueo, qint32 almacen, qint32 cajero, qint32 caja, qint32 turno,
                    const QDateTime& fecha, const QString& formato);
// The openers' inputs. The back office's shift picker, for a past shift
// on the store database: the shift's own date (UsarFecha), the picker's
// transaction kept open, the keys Enter (advance), Ctrl+Enter (copy the
// expected amount) and Esc (close), and the store's voucher layout.
void EntradasArqueoBackoffice(TArqueoCaja& arqueo, qint32 almacen, qint32 cajero, qint32 caja, qint32 turno,
                              const QDateTime& fecha, const QString& formato);
// ALMACEN.FORMATO_ARQUEO of the store as text, "1001" when 0 or unset.
QString FormatoArqueoAlmacen(fb::Database& db, fb::Transaction& tr, qint32 almacen);
// The till's opener is EntradasArqueoCaja (till/shift/CierreTurno.h).
