#pragma once
// The detailed accounting export (option 5234) without its widgets: the
// journal rows of GENERA_ASIENTO_DETALLADO and GENERA_ASIENTO_DETALLADO_NIIF
// renumbered in the accounting product's style, the card payments split into
// the bank deposit, the commission and its withholdings (COMISION_TARJETA,
// ENTIDAD), the cash withdrawals by concept (RETIRO_PARCIALD,
// CONCEPTOS_RETIRO), the third parties of the documents, and every document
// balanced to the ten-thousandth.
//
// TAsientoDetallado keeps the working rows (CdsTranferencias), the document
// list (CdsDocumento) and the list of third parties (CdsTercero) in the
// order they were added; the screen shows the rows through LlenarFilas and
// posts the three lists to the online service (ContabilidadEnLinea.h). What
// it reads comes through a TFuenteAsiento: the database's (TFuenteAsientoBD,
// read-only, in the screen's transaction), or a test's.
#include "backoffice/interchange/Exportacion.h"
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What "Contabilizar" chooses (the index of its item).
enum class TContabilizar { Local = 0, Niif = 1, LocalYNiif = 2 };

// "Por favor verifique que las cuentas estan asociadas antes de generar el
// archivo de contabilización."
extern const QString kVerifiqueCuentasContables;

// The parameter dialog's choices (TFrmPsParamTrasferenciaMovDetContabilidad).
struct TParametrosDetallado {
    TContabilizar Contabilizar = TContabilizar::Local;
    QDate Inicial;
    QDate Final;
    QString TipoFactura;       // "Tipo documento factura electrónica POS"
    QString TipoFacturaVenta;  // "... de Venta" (distributor invoices)
    int Digitos = 8;           // "Cantidad digitos número factura", 1 to 40
    QString NitOcasional;
    QString DescripcionOcasional;
    QString Centro;
    QString TipoDevolucion;  // 2 characters
    QString TipoRecibo;
    bool Retiros = false;  // "Contabilizar conceptos por retiros de efectivo"
    QString TipoRetiro;
    QString NumeroRetiro;
    QString CuentaBancaria;  // "Cuenta bancaria asociada"
};

// One row of GENERA_ASIENTO_DETALLADO(_NIIF), VALOR rounded to cents.
struct TFilaProcedimiento {
    QString NumeroFactura;
    QDateTime Fecha;
    QString Nit;
    QString Cuenta;
    double Valor = 0;
    QString Beneficiario;
    QString Detalle;
    QString Naturaleza;
    QString CentroCosto;
    QString ClaseConta;
    int ClaseDocu = 0;    // 1 invoice, 2 return, 3 receipt, 4 inventory-shaped
    QString Excepcion;    // VEXCEPTION: the row's problem, when not empty
    int TipoFactura = 0;  // 1 counter, 2 distributor; 0 none
};

// A working row (CdsTranferencias); texts cut to their fields' widths.
struct TFilaContable {
    QString NumeroFactura;  // 40: type and number
    QDateTime Fecha;
    QString Nit;           // 20
    QString Cuenta;        // 16
    double Valor = 0;      // four decimals
    QString Beneficiario;  // 60
    QString Detalle;       // 80
    QString Naturaleza;    // 1: "D" or "C"
    QString CentroCosto;   // 20
    QString ClaseConta;    // 1: "F" local, "N" NIIF
    int Consecutivo = 0;
    QString Tipo;            // 4
    QString Numero;          // 8
    QString CuentaBancaria;  // 30
};

// An accounting document (CdsDocumento): one per type and number.
struct TDocumentoContable {
    QString NumeroFactura;  // 40
    QString Tipo;           // 4
    QString Numero;         // 8
};

// A third party (CdsTercero): one per identification.
struct TTerceroContable {
    QString Nit;           // 20
    QString Nombres;       // 30
    QString Apellidos;     // 30
    QString Clase;         // 1
    QString Verificacion;  // 1
    QString Descripcion;   // 60
};

// The accounting document number of a source row: NUMERO_FACTURA, TIPO and
// NUMERO by CLASE_DOCU (invoices by TIPO_FACTURA), from the dialog's types
// and digit count; the texts are not yet cut to their widths. A row whose
// class (or invoice kind) has no rule of its own keeps its source number,
// typed by its first 4 characters and numbered by its last 8 (as class 4).
TDocumentoContable NumeroContable(const TFilaProcedimiento& fila, const TParametrosDetallado& p);

// The columns of the grid VstExportacion, in their order ("CUENTA BANCARIA"
// hidden; CLASE_DOCU and VEXCEPTION never shown).
const std::vector<TColumnaExportacion>& ColumnasAsientoDetallado();

// The document type blank-padded or cut to 4 characters.
QString TipoCuatro(const QString& tipo);

// A card commission record (COMISION_TARJETA) and its entity (ENTIDAD).
struct TComisionTarjeta {
    int Entidad = 0;
    Moneda Pagado;
    Moneda Comision;
    Moneda Retefuente;
    Moneda Reteiva;
    Moneda Reteica;
    Moneda Final;
};
struct TEntidadTarjeta {
    QString Descripcion;
    QString NitBanco;
    QString CuentaBancaria;
    QString CuentaContable;
    QString CuentaComision, CuentaRetefuente, CuentaReteiva, CuentaReteica;
    QString CuentaComisionNiif, CuentaRetefuenteNiif, CuentaReteivaNiif, CuentaReteicaNiif;
};
// A withdrawal line with a concept and the concept's accounts.
struct TRetiroConcepto {
    QDateTime FechaHora;
    double Valor = 0;
    QString Nit;
    QString Beneficiario;
    QString Concepto;  // CRE_DESCRIPCION
    QString CuentaDebito, CuentaCredito, CuentaDebitoNiif, CuentaCreditoNiif;
};
// The data of a third party as a customer or as the store.
struct TDatosTercero {
    QString Nombres;
    QString Apellidos;
    QString Clase;
    QString Verificacion;
    QString Descripcion;
};

// Where the build reads. Each read raises fb::Error (or another
// plataforma::Error) when it fails.
class TFuenteAsiento {
public:
    virtual ~TFuenteAsiento() = default;
    // The rows of GENERA_ASIENTO_DETALLADO (niif false) or _NIIF for the
    // period, the occasional customer and the cost centre, ordered by
    // document number and nature (then account and description, so that
    // equal keys come always in one order).
    virtual std::vector<TFilaProcedimiento> Asiento(const TParametrosDetallado& p, bool niif) = 0;
    // The commission records of one source invoice, date and card modality
    // (2 debit, 3 credit).
    virtual std::vector<TComisionTarjeta> Comisiones(const QString& factura, const QDateTime& fecha, int modalidad) = 0;
    // The payment entity; empty fields when there is none.
    virtual TEntidadTarjeta Entidad(int codigo) = 0;
    // CLIENTE of the identification (names, surnames, class, check digit);
    // empty when there is none.
    virtual TDatosTercero Cliente(const QString& identificacion) = 0;
    // ALMACEN of the identification (check digit and description).
    virtual TDatosTercero Almacen(const QString& identificacion) = 0;
    // The withdrawal lines with a concept from the initial date at midnight
    // to the day after the final date at midnight, both included.
    virtual std::vector<TRetiroConcepto> Retiros(const QDate& inicial, const QDate& final) = 0;
};

// The database's: read in tr (the screen's transaction).
class TFuenteAsientoBD : public TFuenteAsiento {
public:
    explicit TFuenteAsientoBD(fb::Transaction& tr) : tr_(tr) {}
    std::vector<TFilaProcedimiento> Asiento(const TParametrosDetallado& p, bool niif) override;
    std::vector<TComisionTarjeta> Comisiones(const QString& factura, const QDateTime& fecha, int modalidad) override;
    TEntidadTarjeta Entidad(int codigo) override;
    TDatosTercero Cliente(const QString& identificacion) override;
    TDatosTercero Almacen(const QString& identificacion) override;
    std::vector<TRetiroConcepto> Retiros(const QDate& inicial, const QDate& final) override;

private:
    fb::Transaction& tr_;
};

// How a build ended: the information messages to show, in order, and
// whether it failed (the rows are then discarded and the screen closes).
struct TResultadoDetallado {
    bool Fallo = false;
    QStringList Mensajes;
};

class TAsientoDetallado {
public:
    // nitAlmacen: the store's identification (ALMACEN.IDENTIFICACION).
    explicit TAsientoDetallado(const QString& nitAlmacen = {});

    // The dialog's "Aceptar": the working rows made again from the
    // procedures (local, NIIF or both), the withdrawals when asked for, every
    // registered document balanced, then the occasional customer registered.
    // Raises what the source raises; the working rows are then empty.
    TResultadoDetallado Construir(const TParametrosDetallado& p, TFuenteAsiento& fuente);

    // The steps of the build, for the build and its tests.
    // One procedure run's rows, the counter from zero: false when a row
    // reported a problem (its message added, the working rows discarded).
    bool ProcesarCorrida(const std::vector<TFilaProcedimiento>& filas, bool niif, const TParametrosDetallado& p,
                         TFuenteAsiento& fuente, QStringList& mensajes);
    // The withdrawal entries, the counter going on: false when a concept
    // lacks an account the choice needs (its message added).
    bool AgregarRetiros(const std::vector<TRetiroConcepto>& retiros, const TParametrosDetallado& p,
                        QStringList& mensajes);
    void Balancear();
    void RegistrarTercero(const QString& nit, const TParametrosDetallado& p, TFuenteAsiento& fuente);

    const std::vector<TFilaContable>& Filas() const { return filas_; }
    const std::vector<TDocumentoContable>& Documentos() const { return documentos_; }
    const std::vector<TTerceroContable>& Terceros() const { return terceros_; }
    // The rows of one document for the online service: local rows before
    // NIIF rows, each kind in the order it was added.
    std::vector<const TFilaContable*> FilasDocumento(const QString& numeroFactura) const;

    // The fields of CdsTranferencias (NUMERO_FACTURA ... CUENTA_BANCARIA) on
    // a closed data set, and the working rows into it (replacing its rows).
    static void CrearCampos(datos::TClientDataSet& ds);
    void LlenarFilas(datos::TClientDataSet& ds) const;

private:
    void Agregar(TFilaContable fila);
    void RegistrarDocumento(const TDocumentoContable& d);
    TFilaContable Copia(const TFilaProcedimiento& f, const TDocumentoContable& d, const TParametrosDetallado& p) const;
    void DividirTarjeta(const TFilaProcedimiento& f, const TFilaContable& base, int modalidad, bool niif,
                        const TParametrosDetallado& p, TFuenteAsiento& fuente);

    QString nitAlmacen_;
    std::vector<TFilaContable> filas_;
    std::vector<TDocumentoContable> documentos_;
    std::vector<TTerceroContable> terceros_;
    int contador_ = 0;
};
