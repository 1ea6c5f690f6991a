#pragma once
// The file imports of inventory documents, on the import base screen
// (backoffice/interchange/UntImportaciones.h), their rules in
// backoffice/inventory/ImportacionInventario.h:
//   1257 TFrmPsImportacionEntradas               "Importación de entradas de bodega"
//   1258 TFrmPsImportacionAjusteFisico           "Importación de ajustes por inventario físico"
//   1259 TFrmPsImportacionAjusteFisicoAutomatica "Importación de ajustes por inventario físico
//        (Código de barras/cantidad)": the "Formatos" tab hidden, the data tab shown;
//   1260 TFrmPsImportacionAjusteFisicoXCodBarras "Importación de ajustes de inventario físico
//        por código de barras": text files only, one barcode per line, the
//        lines tallied per barcode and posted as rows after the reading.
// Every run is written in the screen's own transaction and committed once:
// a database error while writing rolls the whole run back and leaves the
// screen open with the error shown. Nothing is printed.
#include "backoffice/interchange/UntImportaciones.h"
#include "backoffice/inventory/CatalogoImportacion.h"
#include "backoffice/inventory/ImportacionInventario.h"

#include <memory>

class TFrmImportacionInventario : public TFrmImportaciones {
    Q_OBJECT
public:
    ~TFrmImportacionInventario() override;

    TTipoImportacionInventario TipoImportacion() const { return tipo_; }
    int Almacen() const { return almacen_; }
    // A product's column by code and subcode (REFERENCIA, CODIGO_BARRAS,
    // TARIFA_IVA, NOMBRE), read in the import transaction.
    Q_INVOKABLE QString BuscarDatoArticulo(const QString& columna, qint64 codigo, qint64 subcodigo);
    // What the checks read, in the import transaction (the stock lookup's
    // count among it).
    TCatalogoImportacionBD& Catalogo() { return *catalogo_; }

protected:
    TFrmImportacionInventario(TTipoImportacionInventario tipo, const QString& titulo, const QString& archivo,
                              QWidget* padre);

    void GrabarFila(TTransaccionPantalla& tr) override;
    void IniciarGrabacion(TTransaccionPantalla& tr) override;
    void TerminarGrabacion(TTransaccionPantalla& tr) override;
    // The row's key in a message: its DOCUMENTO.
    QString ClaveFila() override;

private:
    TTipoImportacionInventario tipo_;
    int almacen_ = 0;
    std::unique_ptr<TCatalogoImportacionBD> catalogo_;
    std::unique_ptr<TGrabacionImportacion> grabacion_;
};

class TFrmPsImportacionEntradas : public TFrmImportacionInventario {
    Q_OBJECT
public:
    explicit TFrmPsImportacionEntradas(QWidget* padre = nullptr);
};

class TFrmPsImportacionAjusteFisico : public TFrmImportacionInventario {
    Q_OBJECT
public:
    explicit TFrmPsImportacionAjusteFisico(QWidget* padre = nullptr);
};

class TFrmPsImportacionAjusteFisicoAutomatica : public TFrmImportacionInventario {
    Q_OBJECT
public:
    explicit TFrmPsImportacionAjusteFisicoAutomatica(QWidget* padre = nullptr);
};

class TFrmPsImportacionAjusteFisicoXCodBarras : public TFrmImportacionInventario {
    Q_OBJECT
public:
    explicit TFrmPsImportacionAjusteFisicoXCodBarras(QWidget* padre = nullptr);
    ~TFrmPsImportacionAjusteFisicoXCodBarras() override;

    TConteoBarras& Conteo() { return conteo_; }
    // After the reading (once per screen): one import row per counted barcode.
    void SMIWizardDlgAfterExecute() override;

protected:
    datos::TClientDataSet& ConjuntoLectura() override { return conteo_.CdsArchivotxt; }

private:
    TConteoBarras conteo_;
    bool pasadas_ = false;
};
