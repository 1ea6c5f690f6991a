#pragma once
// The store's side of the inventory imports (backoffice/inventory/ImportacionInventario.h),
// everything in the import screen's own transaction:
//   - TExistenciasTopes: the stock of a date, CONSULTA_TOPES run once per
//     date and its rows looked up per product;
//   - TCatalogoImportacionBD: what the checks ask of PRODUCTO, UNIDAD,
//     LISTA_DOCUMENTOS, PARAMETROS_GENERALES and the stored lines, each
//     statement prepared once;
//   - TGrabacionImportacion: the writing of the accepted rows, numbered per
//     document, with the yearly balances of each line, and the numbering of
//     the barcode screens' document.
// Every routine raises fb::Error; values are bound, and the only column
// names pasted into a statement come from a fixed list.
#include "backoffice/inventory/CapturaDocumentos.h"
#include "backoffice/inventory/ImportacionInventario.h"
#include "platform/Firebird.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

class TExistenciasTopes {
public:
    explicit TExistenciasTopes(fb::Transaction& tr) : tr_(tr) {}
    // PR_EXISTENCIAS of the product at the date, to four decimals; 0 for a
    // product the procedure does not list. The first call for a date runs
    // the procedure over every product; later ones read what it listed.
    Moneda Existencia(qint64 codigo, qint64 subcodigo, const QDate& fecha);
    // How many times the procedure ran.
    int Consultas() const { return consultas_; }

private:
    fb::Transaction& tr_;
    std::map<QDate, std::map<std::pair<qint64, qint64>, Moneda>> fechas_;
    int consultas_ = 0;
};

class TCatalogoImportacionBD : public TCatalogoImportacion {
public:
    // almacen: ALMACEN.CODIGO, whose lines the document check looks at.
    TCatalogoImportacionBD(fb::Transaction& tr, int almacen);
    ~TCatalogoImportacionBD() override;

    bool ProductoExiste(qint64 codigo, qint64 subcodigo) override;
    // Raises plataforma::Error for a column outside REFERENCIA,
    // CODIGO_BARRAS, TARIFA_IVA and NOMBRE.
    QString BuscarDatoArticulo(const QString& columna, qint64 codigo, qint64 subcodigo) override;
    // Raises plataforma::Error for a column other than REFERENCIA and CODIGO_BARRAS.
    std::optional<std::pair<qint64, qint64>> ProductoPorCampo(const QString& columna, const QString& valor) override;
    TProducto ProductoPorBarras(const QString& barras) override;
    bool TipoDeClase(const QString& tipo, const QString& clase) override;
    TTipoDocumentoInventario PrimerTipoFisico() override;
    bool DocumentoRegistrado(const QString& numero) override;
    QDate PeriodoInicial() override;
    bool UnidadExiste(qint64 codigo) override;
    Moneda Existencia(qint64 codigo, qint64 subcodigo, const QDate& fecha) override;
    Moneda CostoUnitario(qint64 codigo, qint64 subcodigo, const QDate& fecha) override;

    TExistenciasTopes& Existencias() { return existencias_; }

private:
    fb::Query& Sentencia(std::unique_ptr<fb::Query>& q, const QString& sql);
    // The product's columns that the checks read, read once per product.
    struct TDatosProducto {
        bool Existe = false;
        std::map<QString, QString> Columnas;
    };
    const TDatosProducto& DatosProducto(qint64 codigo, qint64 subcodigo);

    fb::Transaction& tr_;
    int almacen_;
    TExistenciasTopes existencias_;
    std::unique_ptr<fb::Query> producto_;
    std::map<std::pair<qint64, qint64>, TDatosProducto> productos_;
    std::unique_ptr<fb::Query> unidad_;
    std::map<QString, std::unique_ptr<fb::Query>> sentencias_;
    std::map<QString, TTipoDocumentoInventario> tipos_;
    std::map<QString, bool> documentos_;
    std::map<qint64, bool> unidades_;
    std::map<QString, TProducto> barras_;
    std::optional<QDate> periodo_;
    std::optional<TTipoDocumentoInventario> fisico_;
};

// The insert of an imported line into TRANSACCIONES_INVENTARIO, and the
// line's values into its parameters (the line number and the store given).
extern const QString kInsercionLineaImportada;
void EnlazarLineaImportada(fb::Query& q, const TLineaImportada& l, int almacen, int consecutivo);

class TGrabacionImportacion {
public:
    TGrabacionImportacion(fb::Transaction& tr, int almacen, TTipoImportacionInventario tipo);
    ~TGrabacionImportacion();
    TGrabacionImportacion(const TGrabacionImportacion&) = delete;
    TGrabacionImportacion& operator=(const TGrabacionImportacion&) = delete;

    // A run begins: the lines are numbered from 1 again.
    void Iniciar();
    // The current row of fila (rows come in DOCUMENTO order): its line,
    // numbered after the previous row of the same DOCUMENTO, inserted, then
    // the product's yearly balances from the line's date. The barcode
    // screens' document takes its number at the first row, from the type's
    // consecutive as it stands under the type's lock (BloquearNumeracion).
    void Grabar(const datos::TDataSet& fila);
    // After the last row: the barcode screens' type moves on (1259 always,
    // 1260 when the type is automatic), in the same transaction.
    void Terminar();
    // Lines written in this run.
    int Lineas() const { return lineas_; }

private:
    fb::Transaction& tr_;
    int almacen_;
    TTipoImportacionInventario tipo_;
    std::unique_ptr<fb::Query> insertar_;
    std::unique_ptr<TSaldosAnuales> saldos_;
    QString grupo_;
    int linea_ = 0;
    int lineas_ = 0;
    QString tipoDocumento_;
    QString consecutivo_;
};
