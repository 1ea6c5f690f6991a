#pragma once
// Invoices on hold: a sale parked as an ordinary MOVIMIENTOM, MOVIMIENTOD
// and MOVIMIENTO_KIT document whose NUMERO_FACTURA and NUMERO_ESPERA are the
// hold number ("FAC_ESP " and the name typed), with ESTADO 2; recalled into
// the capture sets, deleted, or moved to another till. An offline till
// (registry Tipo 'L') keeps them in today's station file, a networked one
// in the store database, where every till of the store sees them. The
// screen TFrmPsEstDocEnEspera holds one TFacturasEnEspera.
//
// Two tills may recall the same invoice at once: the recall first claims
// its header row with a lock in a transaction that does not wait, and
// deletes the rows in that same transaction only once the capture holds the
// whole sale; the till that finds the row locked or gone is told so at once
// (kMensajeYaLlamada) and loads nothing.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"
#include "till/capture/RecalculoLinea.h"

#include <QString>

#include <functional>

class TCapturaVenta;

inline const QString kPrefijoEspera = QStringLiteral("FAC_ESP");
inline const QString kMensajeNombreVacio = QStringLiteral("Debe digitar el número en espera.");
inline const QString kMensajeNombreExiste = QStringLiteral("Ya existe un documento con el nombre ");
inline const QString kMensajeErrorGuardar = QStringLiteral("Error al guardar factura. Descripción del error:(");
inline const QString kMensajeSinEspera = QStringLiteral("No existen documentos en espera");
inline const QString kMensajeYaLlamada = QStringLiteral("La factura en espera ya fue llamada desde otra caja.");
inline const QString kPreguntaEliminarEspera = QStringLiteral("¿Desea eliminar este documento en espera?");
inline const QString kMensajeCajaNoExiste = QStringLiteral("El código de caja no existe.");
inline const QString kMensajeReasignadas = QStringLiteral("Facturas en espera reasignadas a la caja de número (");
inline const QString kPreguntaSalirEliminar =
    QStringLiteral("Todavia hay facturas en espera.¿Desea realmente salir de la opción de eliminar facturas?");
inline const QString kPreguntaClienteEspera = QStringLiteral(
    "El cliente actual es diferente al cliente asignado a la factura en espera.\n¿Desea mantener el cliente actual "
    "para la factura?");

// What the recall needs of the capture screen.
struct TCargaEspera {
    // The customer question (kPreguntaClienteEspera): true keeps the
    // customer on screen. Asked only when the two differ.
    std::function<bool()> MantenerCliente;
    // The capture's recomputation of its current line, for the lines of a
    // sales invoice of a store that computes withholdings.
    TRecalcularLinea Recalcular;
    // The withholding rates of the current line from the catalogue
    // (IMPO_RETENCIONES or IMPO_RETENCIONES_SERVICIOS), for those lines too.
    std::function<void()> RetencionesLinea;
    // Runs once every row is in the capture sets, before the rows are
    // deleted; what it raises fails the recall.
    std::function<void()> AntesDeConfirmar;
};

enum class TResultadoEspera { Recuperada, YaLlamada, SinSeleccion };

class TFacturasEnEspera {
public:
    // On the database the registry's kind names (tipo 'L' the station file
    // of DMPrincipal, any other the store database).
    explicit TFacturasEnEspera(QChar tipo);
    // On a database of the caller's; enEstacion tells the writer where it is.
    TFacturasEnEspera(fb::Database& base, bool enEstacion);
    TFacturasEnEspera(const TFacturasEnEspera&) = delete;
    TFacturasEnEspera& operator=(const TFacturasEnEspera&) = delete;

    fb::Database& Base() { return base_; }
    bool EnEstacion() const { return enEstacion_; }

    // The held invoices of the database (NUMERO_ESPERA, ALMACEN,
    // NUMERO_FACTURA; NUMERO_ESPERA not empty), ordered by NUMERO_ESPERA;
    // the current row is the selected one.
    datos::TClientDataSet CdsLista;
    // Reloads the list; true when it has a row. Database errors are raised.
    bool HayFacturasEnEspera();
    // The list emptied and its transaction ended.
    void CerrarLista();

    // kPrefijoEspera + " " + the name, trimmed.
    static QString NumeroEspera(const QString& nombre);
    // The hold number is in the list as last loaded (exact: case and blanks count).
    bool ExisteEnLista(const QString& numeroEspera) const;

    // Parks the open sale under numeroEspera and store almacen: the header
    // marked (NUMERO_FACTURA and NUMERO_ESPERA the hold number, ESTADO 2),
    // the lines numbered 1, 2, 3... with their kit rows following them, all
    // written through GrabarMovimiento in one transaction, the list
    // reloaded. False with the database's text in error when it failed:
    // nothing is stored and the sale is as it was.
    bool GuardarEnEspera(TCapturaVenta& captura, qint32 almacen, const QString& numeroEspera, QString& error);

    // Recalls the selected invoice into the capture (header customer and
    // seller, kit rows, lines from the catalogue's flags, the bases one row
    // a rate, the print lines, the entry row) and deletes it. YaLlamada when
    // another till holds or took it (the list is reloaded). Errors are
    // raised after the rollback; the invoice then stays held and the
    // capture is an empty document again.
    TResultadoEspera RecuperarEnEspera(TCapturaVenta& captura, const TCargaEspera& carga);

    // Deletes the selected invoice (kit, lines, header) and reloads the list.
    void EliminarEnEspera();

    // A CAJA row with that code exists (on this database).
    bool ExisteCaja(qint32 codigo);
    // Moves every held invoice of till desde to till hacia; the rows moved.
    int ReasignarCaja(qint32 desde, qint32 hacia);
    // The seconds a claim waits for a held invoice another till holds (0:
    // none, it is told at once).
    int EsperaBloqueo() const { return IBTranTrabajo.EsperaBloqueo(); }

private:
    // The steps of RecuperarEnEspera.
    struct TEsperaReclamada {
        QString cliente;
        qint64 vendedor = 0;
        QString numeroFactura;
    };
    bool ReclamarEspera(fb::Query& q, const QString& numero, qint32 almacen, TEsperaReclamada& r);
    void RecuperarEncabezado(datos::TClientDataSet& m, const TCargaEspera& carga, const TEsperaReclamada& r);
    void RecuperarKit(fb::Query& q, datos::TClientDataSet& k, const QString& numeroFactura, qint32 almacen,
                      bool retenciones);
    void RecuperarLineas(fb::Query& q, TCapturaVenta& captura, const TCargaEspera& carga, const QString& numeroFactura,
                         qint32 almacen);
    void DeshacerRecuperacion(TCapturaVenta& captura, const QVariantList& encabezado);
    void CargarLineas(fb::Query& q, TCapturaVenta& captura, const TCargaEspera& carga, int& ultima);

    fb::Database& base_;
    bool enEstacion_;
    fb::Transaction IBTranTrabajo;
    fb::Transaction IBTranFacturaEspera;
};
