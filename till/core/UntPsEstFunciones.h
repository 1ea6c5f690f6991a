#pragma once
// The till's plain routines every till screen uses: the records of the till,
// the cashier and the store's rounding settings with their loaders, the
// till's message box, the suspension of a shift, the negotiation margin of a
// price, the administrator's password check, the store code of the server,
// the emptying of a station file's catalog, the test for today's station
// file, and the bound on wrong passwords. They work on DMPrincipal's
// connections and shared statements inside the transaction pairs of
// TransaccionesCaja.h: a transaction that was active stays so. Database
// errors reach the caller.
//
// The rounding (Redondeo.h), key bindings (TeclasFuncion.h), pole display
// and scale (VisorBascula.h), numbering (NumeracionCaja.h), transfer lists
// (TablasTransferencia.h) and customer routines (ClientesCaja.h) have units
// of their own; the general conversions are in common/FncQuorvi.h.
#include "platform/Firebird.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

// ---- Records ----------------------------------------------------------------
// Plain values, copied by assignment. A loader resets the record first, so a
// missing row or column leaves empty text, 0, false, a null character or an
// invalid date; texts are the columns' as read (CHAR keeps its blanks), flags
// are "S" (case-sensitive).

// This till's CAJA row.
struct TCaja {
    QString Descripcion;
    QString ParametrosBascula;  // the scale's parameter string (VisorBascula.h)
    QChar OrdenCaptura;         // first character; a blank when empty
    QChar Visor;                // first character; a blank when empty
    QString ParametrosVisor;    // the pole display's parameter string
    QString ResolucionFactura;
    QString FormatoImpresion;  // "0" is read as empty
    bool VerImagen = false;
    bool ImprimeFiscal = false;
    bool OtrasMonedas = false;
    qint16 TamanoFuente = 0;
    QString ConsecutivoXPartes;
    QString PrefijoFactura;
    QDateTime FechaVenceFactura;
    QString ConsecutivoFacturaF;
    QString PesoInverso;
    QString ConsecutivoFactura;
    QString DefectoFactura;
    QString PrefijoFacturaFE;
    QString ConsecutivoFacturaFE;
    QString ConsecutivoFacturaFFE;
    QDateTime FechaVenceFacturaFE;
    QString ResolucionFacturaFE;
    QString PruebasFE;
    QString PruebasPrefFactFE;
    qint32 PruebasConsIniFactFE = 0;
    qint32 PruebasConsFinFactFE = 0;
    QString PruebasPrefNcFE;
    qint32 PruebasConsIniNcFE = 0;
    QString PruebasPrefNdFE;
    qint32 PruebasConsIniNdFE = 0;
    QString Placa;
    QString Ubicacion;
    QString CodigoVenta;
    QString ContingenciaFEP;
    QString PruebasFEE;
    QString PruebasPrefFactFEE;
    qint32 PruebasConsIniFactFEE = 0;
    qint32 PruebasConsFinFactFEE = 0;
    QString PruebasPrefNcFEE;
    qint32 PruebasConsIniNcFEE = 0;
};

// The logged-in cashier: USUARIO with the refund limits of payment means 1
// to 4 (USUARIOXMODALIDAD_PAGO; 0 or less is no limit).
struct TCajero {
    qint32 Codigo = 0;
    QString Nombre;  // NOMBRES + " " + APELLIDOS
    QString Cargo;   // CARGO: "Administrador" never gets the cash audit
    double TopeDevolucion = 0;
    bool EliminarFacEsp = false;
    qint32 CajasSimultaneas = 0;
    bool ExtraTurno = false;
    QString Clave;  // USUARIO.CLAVE as stored, enciphered
    QChar Anulacion;
    QChar ModalidadArqueo;
    bool AfectarPuede0 = false;  // AFECTAR_PUEDE holds "0"
    bool AfectarPuede1 = false;
    bool AfectarPuede2 = false;
    double DisminuirPrecio = 0;    // per cent a price may go down
    double IncrementarPrecio = 0;  // per cent a price may go up
    double MontoDevolucion1 = 0;
    double MontoDevolucion2 = 0;
    double MontoDevolucion3 = 0;
    double MontoDevolucion4 = 0;
    QString DescuentoTran;
    double TopeMaxDtoTran = 0;
    QString DescuentoTotal;
    double TopeMaxDtoTotal = 0;
    QString ModificarIntCte;
    QString ModificarIntMora;
    bool HacerRecaudo = false;
    bool CrearClientes = false;
    QString DevolverFactura;
    QString DescuentoTabla;
    QString ElaborarContingencia;
};

// The store's rounding code of each class of amount (Redondeo.h): 1 is no
// rounding, which is also what each holds before PARAMETROS_GENERALES is read.
struct TRedondeo {
    qint16 RedondeoVenta = 1;      // V, the line base
    qint16 RedondeoDescuento = 1;  // D, the line discount
    qint16 RedondeoIva = 1;        // I, VAT
    qint16 RedondeoConsumo = 1;    // C, consumption tax
    qint16 ReglaDescuento = 0;     // discount precedence rule
    QString Escalonado;
    qint16 RedondeoReteica = 1;     // R, ICA withholding
    qint16 RedondeoReteiva = 1;     // A, VAT withholding
    qint16 RedondeoRetefuente = 1;  // F, income withholding
    qint16 RedondeoDtos = 1;        // T, transaction and total discounts
    qint16 RedondeoCree = 1;        // E, CREE self-withholding
};

// The foundation that receives the donations of the sales, with the
// donation suggested for one sale (CalcularDonacion, Promociones.h).
struct TFundacion {
    qint32 Codigo = 0;
    QString Descripcion;
    double Donacion = 0;
};

// What the sale-capture screen loaded when it was created (and the cashier
// again when the cashier changes); every till screen reads them.
extern TCaja DatosCaja;
extern TCajero DatosCajero;
extern TRedondeo DatosRedondeo;

// From the station file. CargarCajero reads the refund limits even for a
// user without a row.
void CargarCaja(qint32 caja, TCaja& datos);
void CargarCajero(qint32 usuario, TCajero& datos);
void CargarRedondeo(TRedondeo& datos);
// The first active FUNDACION row (ESTADO 'A') and the donation its
// METODO_DONACION suggests for the sale amount; empty with donation 0 when
// none is active or the station file has no foundations.
void CargarFundacion(TFundacion& datos, double monto);

// ---- The till's message box ---------------------------------------------------

// MensajeDlg's box (common/FncQuorvi.h) with the till's captions: the title,
// or "Quorvi Punto de Venta" when empty; OK "&Aceptar", Cancel "C&ancelar";
// Yes, No and Abort by the caption set juego ("A" &Ahora / Al &Final /
// A&bortar, "B" &Adicionar / A&bonos / &Llevar, "C" &Suspender / &Cerrar,
// "E" &Eliminar / &Otra Caja / &Misma Caja, "F" &Ocasional / &Frecuente,
// "R" &Reabrir / Al &Final, any other &Si / &No / A&bortar). A relabelled
// button keeps its result (mrYes, mrNo, mrAbort...).
qint16 MensajeOpciones(const QString& mensaje, const QString& titulo, int tipo, quint16 botones, int contextoAyuda = 0,
                       QChar juego = u'N');
// The till's information box (MensajeOpciones) and its error box (MensajeDlg),
// both titled kTituloCaja.
void InformarCaja(const QString& mensaje);
void ErrorCaja(const QString& mensaje);

// A notice for the cashier from a routine that shows no box itself: its
// text, its kind (mtError, mtInformation...) and the box it belongs in.
struct TAvisoCaja {
    enum class Caja {
        Caja,      // MensajeOpciones titled kTituloCaja
        Programa,  // MensajeOpciones titled with the program's name
        Comun,     // MensajeDlg, titled by the kind
    };
    QString Mensaje;
    int Tipo;
    Caja En;
};
// Who tells a routine's notices, in the order it meets them; an empty one
// drops them (a routine run without a window).
using TAvisar = std::function<void(const TAvisoCaja& aviso)>;
// The notice in its box with OK alone, as the till's windows show it.
void MostrarAviso(const TAvisoCaja& aviso);
// The notice told through avisar when there is one.
void Avisar(const TAvisar& avisar, const TAvisoCaja& aviso);

// ---- Shift log ----------------------------------------------------------------

// Marks the cashier's shift of today suspended (ESTADO 'S', the time of day
// as HORA_FINAL, one suspension more) in the station file and, on a
// networked till that has the row there, in the store database. An
// administrator's shift is never logged: nothing is written. True whenever
// it returns.
bool SuspenderTurno(qint32 usuario, const QString& cargo, qint32 turno);
// Binds the key of today's shift-log row (ALMACEN, FECHA, USUARIO, CAJA,
// TURNO) of the user's shift at this till.
void AsignarClaveTurno(fb::Query& q, qint32 usuario, qint32 turno);
// Today's row of the cashier's shift at this till exists in the store
// database (inside whatever store transaction is active).
bool ExisteTurnoServidor(qint32 usuario, qint32 turno);

// ---- Negotiation margin of a price ----------------------------------------------

// The administrator's authorisation a routine asks for: the dialog
// TFrmPsEstAutorizacionAdmin (its mode set by the caller) in the program, a
// scripted answer in tests.
class TAutorizacionAdmin {
public:
    virtual ~TAutorizacionAdmin() = default;
    // Shows texto to an administrator; true when one authorised.
    virtual bool Autorizar(const QString& texto) = 0;
};

// True when precio lies within base less disminucion per cent and base plus
// incremento per cent (both included; swapped for a negative base; any price
// for a base of 0). Otherwise the administrator is asked: true when one
// authorises, else precio is set back to base and the result is false.
bool ValidarMargenNegociacion(double& precio, double disminucion, double incremento, double base,
                              TAutorizacionAdmin& autorizacion);

// ---- Passwords ------------------------------------------------------------------

// The check of a typed password: true when the user name exists (among the
// administrators, USUARIO.CARGO "Administrador", with soloAdministradores)
// and the typed text equals its deciphered USUARIO.CLAVE. An empty typed
// text is refused, and so is a password that deciphers to nothing (the
// cipher library or its key missing). Works in tr (started and ended here
// when not active). nombre receives "(" + user name + ") " + the full name
// and codigo the user's code when the name is found.
bool ComprobarClaveUsuario(fb::Database& db, fb::Transaction& tr, const QString& usuario, const QString& clave,
                           bool soloAdministradores, QString* nombre = nullptr, qint32* codigo = nullptr);

// The administrator of that user name in the station file: its display name
// ("(" + user name + ") " + full name) and code; false when there is none.
// The password is never handed out: ComprobarClaveUsuario checks it.
bool BuscarAdministrador(const QString& usuario, QString& nombre, qint32& codigo);

// Wrong passwords typed into one prompt: the fifth refuses the prompt.
class TIntentosClave {
public:
    static constexpr int kMaximo = 5;
    // Counts one wrong password; true when it was the last one allowed.
    bool Fallo() { return ++fallos_ >= kMaximo; }
    bool Agotados() const { return fallos_ >= kMaximo; }
    int Fallos() const { return fallos_; }
    void Reiniciar() { fallos_ = 0; }

private:
    int fallos_ = 0;
};

// ---- Store and station files ------------------------------------------------------

// The code of the first ALMACEN row of the store database (an offline till's
// transfer file holds one); empty when there is none.
QString CodigoAlmacenServidor();

// Empties the catalog tables of a station file, in a transaction of its own
// that is committed at the end (rolled back on an error): modo 1 every table
// of the catalog list (TablasTransferencia.h), 2 only PRODUCTO, 3 only
// CLIENTE, any other none. The e-invoicing test file (named PRUEBASFE) keeps
// its CAJA row. The key bindings kept for the session are dropped
// (OlvidarTeclasFuncion).
void BorrarTablasTransferencia(fb::Database& db, qint16 modo);
// The same inside tr (a transaction of db), which is left active: the
// refresh empties and copies again in one transaction, and drops the kept
// bindings once it commits.
void BorrarTablasTransferencia(fb::Database& db, qint16 modo, fb::Transaction& tr);

// Empties one catalog table of a station file inside tr (started when not
// active, left active), except CAJA on the e-invoicing test file (named
// PRUEBASFE) while it holds rows: its till row is set up by hand.
void VaciarTablaCatalogo(fb::Database& db, const QString& tabla, fb::Transaction& tr);

// Today's station file exists: while the till starts, what the start found.
bool ExisteBaseDiaria();
