#pragma once
// The imports of the products (PRODUCTO), services (SERVICIO) and
// classifications (CLASIFICACION) catalogs without their windows: each
// screen's record (DisenosImportacion.h), its unique index, the checks of a
// row as it is read, and the writing of the accepted rows: new ones
// inserted, existing ones (by the chosen key) updated in the ticked columns
// only (TImportacionRegistros, Importacion.h).
#include "backoffice/catalogs/Clasificaciones.h"
#include "backoffice/interchange/Importacion.h"

#include <QSet>

inline const QString kProcesoConcluido = QStringLiteral("Proceso concluido con exito.");

// The key that tells an existing product (RdGrpImportar's items, in order).
enum class TLlaveProducto { CodigoSubcodigo = 0, Referencia = 1, CodigoBarras = 2 };

// Products: unique index CODIGO;SUBCODIGO; EXISTE 1, 2 or 3 for a product
// found by code and subcode, reference or barcode; a new product with
// UTILIZA_EMPAQUE "S" and units per package above 0 gets its package row.
class TImportacionProductos : public TImportacionRegistros {
public:
    using TImportacionRegistros::TImportacionRegistros;
    void Preparar(datos::TClientDataSet& cds) override;
    void Comprobar(datos::TDataSet& fila) override;
    std::span<const TCasillaActualizacion> Casillas() const override;
    QString SentenciaInsercion() const override;
    void Grabar(const datos::TDataSet& fila) override;

protected:
    void AsignarFila(fb::Query& q, const datos::TDataSet& fila, const QStringList& columnas) override;

private:
    // Whether the row's barcode would be stored by its writing.
    bool GuardaCodigoBarras(const datos::TDataSet& fila) const;

    QSet<QString> barrasArchivo_;  // the barcodes the rows accepted so far will store
};

// Services: unique index CODIGO; EXISTE 1 for an existing code.
class TImportacionServicios : public TImportacionRegistros {
public:
    using TImportacionRegistros::TImportacionRegistros;
    void Preparar(datos::TClientDataSet& cds) override;
    void Comprobar(datos::TDataSet& fila) override;
    std::span<const TCasillaActualizacion> Casillas() const override;
    QString SentenciaInsercion() const override;
    void Grabar(const datos::TDataSet& fila) override;

protected:
    void AsignarFila(fb::Query& q, const datos::TDataSet& fila, const QStringList& columnas) override;
};

// Classifications: unique index CODIGO, the data set kept in ascending code
// order (text order), so parents are written before their children; the
// code is checked against the structure read at construction.
class TImportacionClasificacion : public TImportacionRegistros {
public:
    explicit TImportacionClasificacion(fb::Transaction& tr);
    void Preparar(datos::TClientDataSet& cds) override;
    void Comprobar(datos::TDataSet& fila) override;
    std::span<const TCasillaActualizacion> Casillas() const override;
    QString SentenciaInsercion() const override;
    void Grabar(const datos::TDataSet& fila) override;
    const TEstructuraClasificacion& Estructura() const { return estructura_; }

private:
    TEstructuraClasificacion estructura_;
};
