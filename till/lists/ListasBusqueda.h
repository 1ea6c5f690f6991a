#pragma once
// The pick lists of the sale-capture screen, without widgets: the in-memory
// catalogue of sellable products (TListaArticulos), the services
// (TListaServicios), the sellers (TListaVendedores) and the lines of the open
// sale (TListaRegistros). Each holds its data set, its sort and its outcome;
// the forms (FrmPsEstArticulos.h and the others) show them and turn keys into
// function codes.
//
// Sorting is by one field, ascending and without regard to letter case, so
// that the search by typing (LocalizarInicio) is a binary search on the
// first column. Column and field names reach SQL only from the fixed lists
// below; values the cashier typed are always bound as parameters.
//
// How line entry uses the product list:
//   - a typed code: lista.BuscarArticulo(captura.ColumnaBusquedaDefecto,
//     captura.ColumnaBusquedaActual, codigo); true means the current row of
//     lista.CdsArticulos is the product;
//   - functions 3, 4, 5: lista.OrdenarArticulos(field), the form's
//     BuscarTexto(code cell), lista.CampoOrdenAnterior :=
//     captura.ColumnaBusquedaActual, show; afterwards, when
//     ArticuloSeleccionado, captura.ColumnaBusquedaActual := CampoOrden and
//     the code cell := TextoSeleccion.
#include "common/ClientDataSet.h"
#include "common/DataSetCompacto.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class TCapturaVenta;

// The information boxes of the lists (title kTituloCaja).
// The product list's columns read by name.
namespace columnas {
inline const QString kCodigo = QStringLiteral("CODIGO");
inline const QString kSubcodigo = QStringLiteral("SUBCODIGO");
inline const QString kNombre = QStringLiteral("NOMBRE");
inline const QString kReferencia = QStringLiteral("REFERENCIA");
inline const QString kBarras = QStringLiteral("CODIGO_BARRAS");
}  // namespace columnas

inline const QString kMensajeSinExistencias =
    QStringLiteral("No se puede facturar el articulo ya que no tiene existencias.");
inline const QString kMensajeKitSinExistencias =
    QStringLiteral("No se puede facturar el articulo tipo KIT ya que alguno de los insumos no tiene existencias.");
inline const QString kMensajeProductoSinDatosFE = QStringLiteral(
    "El producto seleccionado no tiene todos los datos necesarios para la elaboración del documento electrónico.");
inline const QString kMensajeServicioSinDatosFE = QStringLiteral(
    "El servicio seleccionado no tiene todos los datos necesarios para la elaboración del documento electrónico.");
inline const QString kMensajeLineaNoEncontrada = QStringLiteral("Producto no fue encontrado en la tirilla");

// SALDO_INICIAL + ENTRADAS1..M − SALIDAS1..M of the SALDOS_INVENTARIO row of
// the item for the year of fecha (M its month), rounded to four decimals; 0
// without a row. Read from the store database: with esperarBloqueos on its
// own waiting transaction (IBTranAdminEsp, ended first when active, started
// and ended here), otherwise within IBTranAdmin (started and ended here only
// when it was not active).
double ExistenciasPeriodo(qint32 codigo, qint32 subcodigo, const QDate& fecha, bool esperarBloqueos);

// The components of a kit (KIT_PLANTILLA of the station file) with their
// quantity per kit, in the order read.
struct TComponenteKit {
    qint32 codigo, subcodigo;
    double cantidad;
};
std::vector<TComponenteKit> ComponentesKit(qint32 codigo, qint32 subcodigo);

// The e-invoicing data of a product or a service in the station file:
// CODE_UNIT, PRODUCT_TYPE and the standard code PRODUCT_TYPE names ("001"
// CODE_UNSPSC, "010" CODE_GTIN, "020" CODE_TARIFF_HEADING, "999" the item's
// own CODIGO). False only when the row is there and one of the three is
// blank after trimming.
enum class TItemFE { Producto, Servicio };
bool DatosFECompletos(TItemFE item, qint32 codigo, qint32 subcodigo = 0);

// ---- Products ----------------------------------------------------------------

class TListaArticulos {
public:
    // captura gives the document the checks read (mode, electronic, date).
    explicit TListaArticulos(TCapturaVenta& captura);
    TListaArticulos(const TListaArticulos&) = delete;
    TListaArticulos& operator=(const TListaArticulos&) = delete;

    // The sellable products (fields as the catalogue query gives them, plus
    // Precio and Peso), kept compact: a store's whole catalogue stays in
    // memory for the whole day.
    datos::TDataSetCompacto CdsArticulos;
    // The scratch set of a kit's stock.
    datos::TClientDataSet CdsExistenciaKit;

    // Reads the products from the station file: LISTA_PRODUCTOS when
    // PRODUCTOS_VARIABLES has rows and the station file has that object,
    // else the catalogue query, or the list the login made after its copy
    // (ArticulosGuardados.h) while the station stands as it left it. Errors
    // while a row's Precio was worked out are kept in ErroresCarga (the form
    // shows each as "Error: " + text). Sorted by NOMBRE afterwards. Raises
    // fb::Error.
    void Cargar();
    // Closing and opening the product set again: the rows read again with
    // the query chosen by Cargar.
    void Refrescar();
    QStringList ErroresCarga;

    // "CODIGO_BARRAS", "REFERENCIA" or "NOMBRE": sorted ascending by it,
    // CampoOrden set; any other name is ignored (false).
    bool OrdenarArticulos(const QString& campo);
    // The search of a typed code: the list's first column searched for
    // valor by typing (and, when both fields are the same one other than
    // the barcode, the station file asked first for that exact value); true
    // when the row it stands on afterwards holds valor in campoLista,
    // letter case counted. Fields other than the three are refused (false,
    // nothing moves).
    bool BuscarArticulo(const QString& campoBusqueda, const QString& campoLista, const QString& valor);
    // The search by typing on the first column (CampoOrden).
    bool BuscarTexto(const QString& texto);

    // What every show does: ArticuloSeleccionado false, the sale's pending
    // scale reading forgotten, the first row.
    void Preparar();
    // Function 12 on the current product: TextoSeleccion, the stock rule and
    // the e-invoicing check; ArticuloSeleccionado tells the outcome and
    // mensajes the boxes to show, in order.
    bool Aceptar(QStringList& mensajes);
    // What every close does: sorted back by CampoOrdenAnterior.
    void AlCerrar();

    // The stock display is offered: stock control on a networked till.
    bool MuestraExistencias() const;
    // The text of the stock display for the current product or kit.
    QString TextoExistencias();
    // Stock of an item at the document's date, on the store's waiting
    // transaction (the display) or its ordinary one (acceptance).
    double ExistenciasArticulo(qint32 codigo, qint32 subcodigo);
    bool TieneExistencias(qint32 codigo, qint32 subcodigo, double cantidadPorKit);
    // Every component of the kit has stock for its template quantity.
    bool KitConExistencias(qint32 codigo, qint32 subcodigo);

    // The characteristics of the current product: names of its
    // classification (NOM_CAR1..10) and values (CAR1..10), empty when none.
    struct TCaracteristicas {
        std::array<QString, 10> Nombres, Valores;
    };
    TCaracteristicas QryCaract();

    QString CampoOrden = QStringLiteral("NOMBRE");
    QString CampoOrdenAnterior;
    bool ArticuloSeleccionado = false;
    QString TextoSeleccion;
    bool UsaListaProductos = false;

private:
    bool StockControlado() const;
    QDate FechaDocumento() const;
    void Calcular();
    void Ordenar();

    TCapturaVenta& captura_;
    // The fields the calculation reads on every row, found once.
    datos::TField *pesable_, *precioUnitario_, *precio_, *peso_;
};

// The statement the product list reads the catalogue with (sellable
// products and their unit name, a missing barcode read as "@"), by name and
// key; and the same for the products that also meet condicion (SQL on P,
// the product, and U, its unit).
const QString& ConsultaCatalogoArticulos();
QString ConsultaCatalogoArticulos(const QString& condicion);

// The three fields the product list sorts and searches by.
bool EsCampoArticulo(const QString& campo);

// ---- Services ------------------------------------------------------------------

class TListaServicios {
public:
    TListaServicios();
    // The SERVICIO rows (CODIGO, NOMBRE, CODIGO_BARRAS, PRECIO_UNITARIO,
    // TARIFA_IVA, IVA_INCLUIDO, CALCULA_CREE, CAMBIAR_PRECIO, IVA_EXCLUIDO);
    // the capture screen also reads the service's data from its current row.
    datos::TClientDataSet IBQyServicios;
    // Opens (or reads again) the rows from the station file. Raises fb::Error.
    void Abrir();
    // Sorted ascending by the field's column ("NOMBRE" for "REFERENCIA",
    // which services lack); CampoOrden takes the field as given.
    void OrdenarServicios(const QString& campo);
    bool BuscarTexto(const QString& texto);
    void Preparar();
    // Function 12: false with mensaje when the sale is electronic and the
    // service lacks its e-invoicing data.
    bool Aceptar(bool documentoElectronico, QString& mensaje);
    void AlCerrar() { OrdenarServicios(QStringLiteral("NOMBRE")); }

    QString CampoOrden = QStringLiteral("NOMBRE");
    bool ServicioSeleccionado = false;
};

// ---- Sellers -------------------------------------------------------------------

class TListaVendedores {
public:
    TListaVendedores();
    // CODIGO, CODIGO_BARRAS, IDENTIFICACION, NOMBRES, APELLIDOS and
    // NOMBRECOMPLETO of the users whose CARGO is 'Vendedor'.
    datos::TClientDataSet IBQyVendedores;
    void Abrir();
    // "CODIGO", "NOMBRECOMPLETO" or "CODIGO_BARRAS", ascending.
    bool OrdenarVendedores(const QString& campo, bool descendente = false);
    bool BuscarTexto(const QString& texto);
    // Function 12: the current seller into CodigoVendedor, NombreVendedor.
    bool Aceptar();
    // The grid layout file of this till and cashier:
    // <Programa>/<till>_<CodigoCajero>.INI.
    QString ArchivoDisposicion() const;

    QString CampoOrden = QStringLiteral("CODIGO_BARRAS");
    // The field and direction the rows stand sorted by now.
    QString CampoIndice = QStringLiteral("NOMBRECOMPLETO");
    bool OrdenDescendente = true;
    QString CodigoCajero;
    qint32 CodigoVendedor = 0;
    QString NombreVendedor;
};

// ---- Cashiers -----------------------------------------------------------------

// The users a logged-in administrator may hand the till to (capture
// function 24): CARGO exactly 'Cajero'.
class TListaCajeros {
public:
    TListaCajeros();
    // CODIGO, USUARIO, NOMBRECOMPLETO, CARGO and EXTRA_TURNO of the station
    // file's cashiers, sorted by USUARIO.
    datos::TClientDataSet IBQyUsuarios;
    void Abrir();
    // Function 12: the current row into Codigo, Cargo and ExtraTurno
    // (EXTRA_TURNO "S"); false when the list is empty.
    bool Aceptar();

    qint32 Codigo = 0;
    QString Cargo;
    bool ExtraTurno = false;
};

// ---- Lines of the sale -----------------------------------------------------------

class TListaRegistros {
public:
    TListaRegistros();
    // NOMBRE (the line's TEXTO), REFERENCIA, CODIGO_BARRAS, CONSECUTIVO.
    datos::TClientDataSet CdsRegistros;
    // The lines of detalle with a TEXTO, detalle left on its current line.
    void CargarRegistros(datos::TClientDataSet& detalle);
    // "REFERENCIA", "NOMBRE" or "CODIGO_BARRAS".
    bool OrdenarRegistros(const QString& campo);
    bool BuscarTexto(const QString& texto);
    // Function 12: detalle moved to the line of the current record; false
    // when it is not there any more.
    bool IrALinea(datos::TClientDataSet& detalle);
    QString CampoOrden = QStringLiteral("NOMBRE");
};
