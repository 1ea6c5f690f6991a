#pragma once
// The e-invoicing repair utilities of a chosen day, without widgets: the
// station file of that day opened on a connection of their own (TBaseFecha
// with the utilities' options: no test file, no update, no preparation),
// the catalog refills from the store database, the recognition of saved
// documents as electronic, the gift-value repairs, the documents saved
// without a customer and the provider's connection data. Each utility runs
// in one transaction of the day file: an error rolls all of it back, so the
// file is left as it was. Messages go through MensajeDlg with the caption
// "QUORVI POS". The screen TFrmPsEstUtilitariosFE drives it.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"
#include "till/documents/DocumentosDia.h"

#include <QDate>
#include <QString>

#include <functional>

inline const QString kTituloUtilitariosFE = QStringLiteral("QUORVI POS");

class TUtilitariosFE {
public:
    TUtilitariosFE();

    TBaseFecha Base{TOpcionesBaseFecha::Utilitarios()};
    fb::Database& IBDatabase() { return Base.IBDatabase; }
    fb::Transaction& IBTransaction() { return Base.IBTransaction; }
    // The store database the catalogs come from (the data module's
    // IBDtbAdmin by default).
    fb::Database* Tienda = nullptr;
    // Run after a refill of PRODUCTO (2) or SERVICIO (3): the search lists
    // read their rows again.
    std::function<void(int utilidad)> RefrescarListas;

    // The documents without customer (NUMERO_FACTURA, TIPO_FACTURA,
    // TOTAL_NETO) that CargarDocumentosSinCliente fills.
    datos::TClientDataSet CdsDocumentosSc;

    // The values CalcularDatosFE keeps for RegistrarControlDocumento.
    QString PrefijoFE;
    qint16 ModuloFE = 0;
    qint16 TipoDocumentoControl = 0;  // 0 none, 1 invoice, 4 return
    QString DocumentoControl;

    // The chosen day's file (nothing opens when it is missing: the utility
    // then fails on the closed connection).
    void Abrir(const QDate& fecha);
    // The transaction rolled back when still open and the connection closed.
    void CerrarConexion();

    // Utilities 1 to 3: CLIENTE, PRODUCTO or SERVICIO emptied and refilled
    // from the store in one transaction; a failed copy leaves the previous
    // rows and shows the copy's error. True when refilled.
    bool ActualizarCartilla(int utilidad);
    // Utility 4: the three passes; true when all went through (the whole
    // run is rolled back otherwise, with the document's number shown).
    bool ReconocerDocumentos();
    // Utility 6: the gift values repaired; nothing is kept on an error.
    bool RevisarObsequios();
    // Utility 5's list: the standard-operation documents without customer.
    void CargarDocumentosSinCliente();
    // The customer id (trimmed, must be in the day's CLIENTE) into the
    // current document of CdsDocumentosSc. Returns false with the focus to
    // be given back to the box when the id is unknown (message shown);
    // true when the dialog is to close (success or failure shown).
    bool AsignarCliente(const QString& identificacion);
    // Utility 0: parameters 1, 2 and 3 of provider 1 written (created when
    // missing; the password enciphered). True on success; the messages
    // shown either way.
    bool GrabarDatosConexion(const QString& empresa, const QString& usuario, const QString& clave);

    void CalcularDatosFE(qint32 caja, qint16 tipoFactura, double neto, const QString& numero);
    // existentes 0: a pending control row, named and dated as the kept
    // values say (its row updated when that name and day already exist);
    // more: the document's rows marked pending.
    void RegistrarControlDocumento(qint32 caja, qint16 tipoFactura, const QDate& fecha, const QString& numero,
                                   int existentes);

private:
    void Iniciar();
    int ControlesDocumento(const QString& numero, qint16 tipoFactura);
};

// The table of utilities 1 to 3 ("CLIENTE", "PRODUCTO", "SERVICIO") and
// its success text.
QString TablaCartilla(int utilidad);
QString MensajeCartillaActualizada(int utilidad);
