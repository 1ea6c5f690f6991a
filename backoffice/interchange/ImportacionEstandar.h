#pragma once
// The import of an e-invoicing standard catalog (TFrmPsDetalleImportacionCatalogos,
// backoffice/interchange/UntPsDetalleImportacionCatalogos.h) without its
// widgets: a file of two columns, the code and the description, read into
// the in-memory list of DisenoImportacionCatalogoEstandar; every row checked
// before the list takes it; the accepted rows inserted with ids from the
// table's largest plus one (0 into an empty table), ACTIVE and
// CREATED_BY_USER "S".
//
// A code longer than its catalog's column is refused with the code's
// message, never cut: cut, two distinct codes would be stored as one. A code
// repeated in the file is refused by the list's unique index.
#include "backoffice/einvoicing/CatalogosEstandar.h"
#include "backoffice/interchange/Importacion.h"

// The row checks that need no database, in their order: an empty code, the
// heading word "Código" ("Códi" for the four-character units) or a code
// longer than the column: "El valor del campo Código no es valido '<code>'";
// an empty description: "El valor del campo Descripción no es valido
// '<description>'". Raises plataforma::Error with the message.
void ComprobarFilaEstandar(const TCatalogoEstandar& catalogo, const QString& codigo, const QString& descripcion);

inline const QString kCodigoEstandarNoValido = QStringLiteral("El valor del campo Código no es valido '%1'");
inline const QString kDescripcionEstandarNoValida = QStringLiteral("El valor del campo Descripción no es valido '%1'");

class TImportacionEstandar : public TImportacionRegistros {
public:
    // pagina: 0 UNSPSC, 1 GTIN, 2 tariff headings, 3 units.
    TImportacionEstandar(fb::Transaction& tr, int pagina);

    const TCatalogoEstandar& Catalogo() const { return catalogo_; }

    void Preparar(datos::TClientDataSet& cds) override;
    // ComprobarFilaEstandar, then a code already in the table refuses the
    // row with the catalog's message.
    void Comprobar(datos::TDataSet& fila) override;
    std::span<const TCasillaActualizacion> Casillas() const override { return {}; }
    QString SentenciaInsercion() const override;
    // The first id: the table's largest plus one, 0 when it has no rows.
    void LeerPrimerId();
    // Inserts the row with the next id (which grows also when the insert
    // fails); a refusal raises ErrorEscrituraImportacion "<error> - Al
    // Importar el código <code> .".
    void Grabar(const datos::TDataSet& fila) override;
    qint64 SiguienteId() const { return id_; }

private:
    const TCatalogoEstandar& catalogo_;
    qint64 id_ = -1;
};
