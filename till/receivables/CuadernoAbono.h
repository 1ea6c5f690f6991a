#pragma once
// A payment on a customer's or a supplier's notebook (TFrmPsEstCuadernoAbono)
// without its window: a customer's payment on CUADERNO_CLIENTES with a cash
// receipt "RC", or a payment to a supplier on CUADERNO_PROVEEDORES with a
// voucher "CE", split over five payment means. The back office ('A') numbers
// the receipt by LISTA_DOCUMENTOS, whose counter holds the next number to
// use (shared with the collections and the layaways); the till ('C') by its
// CAJA row, whose counter holds the last number used.
//
// The save writes everything in one transaction: the back office's on the
// store database, the till's over the station file and, on a networked till,
// the store database too; nothing is left of a failed save and the counter
// does not move.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "common/UtilidadesBaseDatos.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QDateTime>
#include <QString>

inline const QString kMensajeReciboAsignado = QStringLiteral(
    "El número del consecutivo del documento ya se encuentra asignado en la base de datos.\n"
    "Seleccione otro número e intente guardar nuevamente el documento.");

class TCuadernoAbono {
public:
    TCuadernoAbono();
    TCuadernoAbono(const TCuadernoAbono&) = delete;
    TCuadernoAbono& operator=(const TCuadernoAbono&) = delete;

    // Inputs, set by the opener.
    QChar Modo = u'A';     // 'A' back office, 'C' till
    QChar Tercero = u'C';  // 'C' customer, 'P' supplier
    qint32 Almacen = 0, Caja = 0, Turno = 0, Usuario = 0;
    QString Identificacion, Nombre;
    QString NombreAlmacen, Nit, Direccion, Ciudad, Telefonos;
    qint32 Formato = 0;
    bool PreguntarImpresora = true;
    bool VerificarSegunda = true;  // the duplicate check also on the second database
    QDate FechaDocumento;
    TSaldoCuaderno Saldos;  // the till's (SaldoCliente); the back office reads them
    // A layaway article line of the sale (till only): Linea >= 0.
    datos::TDataSet* Detalle = nullptr;
    qint32 Linea = -2;
    TArticuloSeparado Articulo;
    Moneda ValorLinea, Abonado;
    QString TextoLinea;

    datos::TClientDataSet CdsMayor;          // the payment header (DefinirCdsMayorPago)
    datos::TClientDataSet CdsModalidadPago;  // the payment details
    datos::TClientDataSet CdsImpresion;      // the receipt's variables

    // What the screen shows.
    QString TipoRecibo;  // "RC", "CE" or the row's TIPO
    qint64 Numero = 1;
    QString EtiquetaTipo() const;
    QString EtiquetaNumero() const;
    QString TextoNombre() const;
    QString TextoSaldo1() const;
    QString TextoSaldo2() const;
    bool HayArticulo() const { return Linea >= 0; }
    QString Recibo() const;  // type and number composed, 12 characters

    // Showing: the receipt's type and number (the back office creates the
    // missing "RC"/"CE" row, committed), the balances in the back office,
    // the header row and one empty detail row per means, the print set.
    // tr: the store's (back office) or the station's (till) transaction.
    void Preparar(fb::Transaction& tr);
    // Leaving a means' amount at 0 or less: its rows become one empty row.
    void VaciarModalidad(int modalidad);
    Moneda Total() const;

    enum class Estado { Grabado, Duplicado, SinValor };
    struct TResultado {
        Estado Resultado = Estado::SinValor;
        QString Documento;      // the number it was saved with
        bool Cambiado = false;  // another operation had taken the number shown
    };
    // The save in tr (the caller commits or rolls back; tr spans the station
    // and store databases at a networked till, the store alone in the back
    // office); segunda: the store database for the duplicate check and the
    // till's counter, or null.
    TResultado Grabar(fb::Transaction& tr, fb::Database* segunda);
    // Grabar in a transaction of its own over principal (and segunda when
    // given and another database), committed when saved.
    TResultado GrabarTodo(fb::Database& principal, fb::Database* segunda);
    // The question after the save: the payment's success (or the number it
    // was stored under instead) and whether to print the receipt.
    QString Pregunta(const TResultado& r) const;

    // The print set's values (variables 7-11, 14, 15, 24, 303-311).
    bool Imprimible() const { return CdsImpresion.Active(); }
    void LlenarImpresion();

private:
    bool Usado(fb::Database& db, fb::Transaction& tr, const QString& documento) const;
    void PrepararImpresion(fb::Transaction& tr);
};
