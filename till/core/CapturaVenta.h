#pragma once
// The document the sale-capture screen holds in memory and the screen's
// state, without widgets: the working records of the store (DatosAlmacen)
// and of the sale (DatosVenta), the data sets of the open document with
// their defaults, totals and calculated fields, the capture sub-mode and
// the flags that tell which kind of document is open. The screen
// (FrmPsEstCaptura.h) owns one TCapturaVenta; every later till routine
// that works on the open document takes it.
//
// Names used elsewhere for the same things: ColumnaBusquedaActual is also
// called CampoBusqueda, UltimoConsecutivoLinea ContadorLineas, PagoEnPantalla
// the inverse of PantallaPagoCerrada.
#include "common/ClientDataSet.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>

struct TCaja;

// The store settings (ALMACEN of the station file) the till works with.
struct TAlmacen {
    qint32 Codigo = 0;  // the registry's store code as a number
    QString Descripcion;
    QString Nit;  // IDENTIFICACION "-" VERIFICACION
    QString Direccion;
    QString Telefonos;
    QString NombreCiudad;
    QString ResolucionFactura;
    QString FormatoImpresion;  // the till's CAJA.FORMATO_IMPRESION when set
    // The layouts of the other documents (ALMACEN.FORMATO_IMPRESIOND,
    // FORMATO_CONTROL, FORMATO_SEPARACION_ARTICULOS, FORMATO_COTIZACION,
    // FORMATO_DEVOLUCION, FORMATO_NOTA_CREDITO, FORMATO_BONO,
    // FORMATO_RETIRO_PARCIAL); preparing a layout without any variable of its
    // header clears its code, so printing sees there is none.
    QString FormatoImpresionD, FormatoControl, FormatoSeparacion, FormatoCotizacion, FormatoDevolucion,
        FormatoNotaCredito, FormatoBono, FormatoRetiroParcial;
    bool ClienteObligatorio = false;  // forced off on an offline till
    qint16 NumeroDecCantidad = 0;
    qint16 NumeroDecValores = 0;
    double PorcentajeCree = 0;  // the stored value / 10000
    qint32 TiempoVigencia = 0;
    qint32 ComandoPole = 0;  // CAJA.COMANDO_POLE of the store database; 0 when null
    std::array<QString, 8> NombreFormaPago;
    std::array<QString, 8> CodigoFormaPago;  // empty codes take CodigoFormaPagoDefecto
    // Every ALMACEN column of the row by name, for the switches and formats
    // the other till units read (FORMATO_DEVOLUCION, MANEJA_CARTERA...).
    QVariantMap Columnas;

    QString Texto(const QString& columna) const;
    bool Si(const QString& columna) const;  // the column reads "S"
};

// The payment-means code a store leaves empty: 1 "10", 2 "49", 3 "48",
// 4 "20", 5 "71", 6 "ZZZ", 7 "34", 8 "72" (medio 1 to 8).
QString CodigoFormaPagoDefecto(int medio);
// Fills the payment-means names and codes of a store from its columns.
void LeerFormasPago(TAlmacen& almacen);
// Reads store codigo from the station file (DMPrincipal) into almacen;
// tipoInstalacion is the registry's "C" networked or "L" offline, caja the
// till whose own print layout (CAJA.FORMATO_IMPRESION), when set, stands for
// the store's.
void CargarAlmacen(qint32 codigo, const QString& tipoInstalacion, const TCaja& caja, TAlmacen& almacen);

// What the tender, withdrawal and return screens read of the sale.
struct TDatosVenta {
    QString AdministradorRetiro;
    QString TextoRetiro;
    // The last withdrawal's amount (variable 435 of its slip), and the concept,
    // identity number and beneficiary chosen in it.
    double ValorRetiro = 0;
    QString ConceptoRetiro, NitRetiro, BeneficiarioRetiro;
    bool ClienteObligatorio = false;
    QString NitAlmacen;
    QString DescuentosAdIva;
    QString TipoInstalacion;
    QString ControlExistencia, ManejaCompuesto, CalcularRetenciones, ManejaCodeudor, ClienteWeb;
    QString DevolverFactura, DescuentoTabla;
    QString DefectoFactura;
    QString PruebasFE = QStringLiteral("N"), PruebasFEE = QStringLiteral("N");
    qint16 ModoPruebas = 0;
    double EquivalenciaVoviri = 0;
    double TopeDescuentoTransaccion = 0, TopeDescuentoTotal = 0;
    QString PrefijoDocumento;
    qint16 ModuloDocumento = 0, ClaseDocumento = 0;
    QString EstandarDian;
    QString DocumentoElectronico;
    qint16 GrupoDocumentoDian = 0;
};

extern TAlmacen DatosAlmacen;
extern TDatosVenta DatosVenta;

// The captions of the document label the till routines test.
inline const QString kEtiquetaFactura = QStringLiteral("Factura No.");
inline const QString kEtiquetaDevolucion = QStringLiteral("Devolución");
inline const QString kEtiquetaNotaAjuste = QStringLiteral("Nota Ajuste");
inline const QString kEtiquetaNotaDebito = QStringLiteral("Nota Débito");
inline const QString kEtiquetaCotizacion = QStringLiteral("Cotización");
inline const QString kEtiquetaSeparacion = QStringLiteral("Separación");
inline const QString kEtiquetaAbono = QStringLiteral("Abono");

// The warning when a POS invoice passes five UVT.
extern const QString kMensajeTopeUvt;

// The decimal value of numero plus one, as text; raises ErrorConversion
// when numero is not a whole number.
QString SiguienteNumero(const QString& numero);
// The decimal digits of numero, in order, as a number; 0 when none.
qint32 DigitosNumero(const QString& numero);

// How the tender screen shows what is left: an amount still to pay (red,
// "FALTA POR PAGAR:"), nothing (black, the same text) or change to give
// (green, "VALOR A DEVOLVER:").
enum class TEstadoPago { FaltaPorPagar, Exacto, Devolver };
QString TextoEstadoPago(TEstadoPago estado);

class TCapturaVenta {
public:
    TCapturaVenta();
    TCapturaVenta(const TCapturaVenta&) = delete;
    TCapturaVenta& operator=(const TCapturaVenta&) = delete;

    // ---- The data sets (open once Crear ran) -------------------------------
    datos::TClientDataSet CdsMaestro, CdsDetalle, CdsKit, CdsBases, CdsModalidadPago, CdsCredito, CdsSeriales,
        CdsNoExistencias, CdsExistencias, CdsReteFuente, CdsReteIca, CdsReteFactura, CdsReteFacturaIca,
        CdsClasificacion, CdsServicios, CdsProdExencion, CdsAdditionalData;
    // Defines every set with its fields, order, aggregates and handlers, and
    // opens it empty.
    void Crear();
    // The data part of the clearing for the next document: every set
    // emptied, the flags reset, the electronic document's settings of the
    // sale record venta (the program's DatosVenta unless given) forgotten, a
    // new header and the empty entry line.
    void NuevoDocumento(TDatosVenta& venta = DatosVenta);
    // The new header row and the empty entry line (after the sets were
    // emptied or loaded from elsewhere).
    void AgregarEncabezado();
    void AgregarLineaVacia();

    // ---- Totals and numbers --------------------------------------------------
    // Copies the line aggregates into the header and posts it.
    void TotalizarDocumento();
    // The number the next header shows: a pending number when one is set
    // (the second slot wins; both are cleared), else NumeroCalculado.
    QString NumeroSiguienteDocumento();
    // Number computed from the numbering settings (TipoNumeracion, the
    // store's and till's CONSECUTIVOXPARTES and prefixes).
    QString NumeroCalculado() const;
    // The expected number (pending numbers are looked at, not taken) has
    // digits that are not all zero.
    bool ConsecutivoVigente() const;
    // Slot 0 or 1.
    void FijarNumeroPendiente(int slot, const QString& numero);
    const QString& NumeroPendiente(int slot) const { return pendientes_.at(size_t(slot)); }
    // Reads the counter (LeerConsecutivoFactura of the store); tests replace it.
    std::function<QString()> LeerConsecutivo;

    // ---- Sub-mode ------------------------------------------------------------
    void FijarModoCaptura(int modo);
    // The caption of ModoCaptura; empty for sub-modes 9 and 10 (caption kept).
    QString TextoModoCaptura() const;

    // ---- 5-UVT warning -------------------------------------------------------
    // True once per document after a line took the net total past five UVT;
    // the screen shows kMensajeTopeUvt then, outside every data-set handler.
    bool TomarAvisoUvt();

    // ---- State ---------------------------------------------------------------
    QString EtiquetaDocumento = kEtiquetaFactura;  // the caption of Label1
    int ModoCaptura = 0;
    double SignoCantidad = 1;
    bool EnCotizacion = false, EnSeparacion = false, EnAbono = false;
    bool EsContingencia = false;
    QString TipoContingencia = QStringLiteral("N");
    bool EsDocumentoElectronico = false, ElectronicoAlIdentificar = false;
    bool DevolucionEnCurso = false;
    // Code 34 found the scale at 0: the weight is still to be read. The
    // product list clears it when shown, the next document too.
    bool LecturaPesoPendiente = false;
    // The return under way: the invoice returned (number and TIPO_FACTURA),
    // the day file it is in (ddmmyy of its day; the file name when it is not
    // today's station file) and whether the save keeps partial-return rows.
    QString FacturaOrigen;
    qint32 TipoFacturaOrigen = 0;
    QString DiaOrigen, ArchivoDiaOrigen;
    bool MarcaDevolucionParcial = false, MarcaDevolucionCompleta = false;
    // A saved document being printed or filed again (DocumentosDia.h): the
    // past day's file the filing screens opened, and the document type and
    // module its note's e-document name is made of. Cleared with the
    // document.
    QString ArchivoDiaAnterior;
    QString PrefijoDocumentoFE;
    qint16 ModuloDocumentoFE = 0;
    bool CapturaConValores = false, PrecioEditable = false;
    bool UsuarioAdministrador = false;
    bool TurnoTerminado = false;
    int UltimoConsecutivoLinea = 0;
    bool ConservarConsecutivo = false;
    qint32 ValorUvt = 0;  // UVT defined when above 0
    bool DiaExencionIva = false;
    bool AvisoUvtDado = false;
    bool AvisoFinTurnoDado = false, FinTurnoAlcanzado = false;
    bool FacturasEnEspera = false;
    bool PagoEnPantalla = false, ReembolsoEnPantalla = false;
    // An accepted financing plan of the credit (CdsCredito) and the days
    // between its instalments (TPlanFinanciacion, CreditoVenta.h).
    bool PlanFinanciacion = false;
    int DiasEntreCuotas = 0;
    QString ColumnaBusquedaDefecto = QStringLiteral("NOMBRE"), ColumnaBusquedaActual = QStringLiteral("NOMBRE");
    bool VisorActivo = false;
    // The store (or for the POS one the till) allows the contingency options.
    bool ContingenciaFepPermitida = false, ContingenciaFevPermitida = false;
    int IndiceImpresora = -1;
    // The capture keys' state: the price list of line entry (RgPrecio, 0 to
    // 2), the customer search kind (RgCliente: 0 identity, 1 name) and the
    // validity of the open document's numbering resolution
    // (ConfigurarDocumentoElectronico, DocumentoCaptura.h).
    int ListaPrecio = 0;
    int BusquedaCliente = 0;
    QDate InicioResolucion, FinResolucion;

    // While the tender screen shows: how the amount left reads.
    TEstadoPago EstadoPago = TEstadoPago::Exacto;
    // Amounts for the pole display while paying (MostrarTotalVisor).
    std::function<void(double)> OnTotalVisor;
    // After the header's calculated fields changed EstadoPago.
    std::function<void(TEstadoPago)> OnEstadoPago;

    // The largest CONSECUTIVO of the lines (0 without lines).
    int MayorConsecutivo() const;

private:
    void NuevoMaestro(datos::TDataSet& ds);
    void NuevaLinea(datos::TDataSet& ds);
    void CalcularMaestro(datos::TDataSet& ds);
    void CalcularLinea(datos::TDataSet& ds);

    std::array<QString, 2> pendientes_;
    bool avisoUvtPendiente_ = false;
};

// The product column typed codes are searched in, from CAJA.ORDEN_CAPTURA:
// 'N' "NOMBRE", 'R' "REFERENCIA", any other "CODIGO_BARRAS".
QString ColumnaBusquedaCaja(QChar orden);

// PARAMETROS_GENERALES.VALOR_UVT of the station file; 0 when not set.
qint32 LeerValorUvt();
// The station file's FECHA_EXENCION_IVA has a row for dia.
bool EsDiaExencionIva(const QDate& dia);
// CAJA.COMANDO_POLE of till caja in the store database; 0 when null.
qint32 LeerComandoPole(qint32 caja);

// Active e-document definitions without a DIAN standard (station file).
int DefinicionesSinEstandarDian();
inline const QString kMensajeSinEstandarDian = QStringLiteral(
    "Existen definiciones de documentos electrónicos que NO tienen asignado el Estándar DIAN. Por favor verifique y "
    "asigne el estándar correspondiente ya que se pueden presentar inconvenietes al elaborar documentos electrónicos.");
// A networked till copies its return and adjustment-note counters (station
// CAJA row caja) to the store database.
void ActualizarConsecutivosNotas(qint32 caja);
