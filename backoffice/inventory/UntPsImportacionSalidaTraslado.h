#pragma once
// TFrmPsImportacionSalidaTraslado ("Importación de Salidas por Traslado "):
// the lines of the open transfer out loaded from a file, opened modally by
// its screen's pop-up item "Importar Salida por Traslado". It repeats the
// import screens' layout, line counter and error list (the form of
// TFrmImportaciones, its "Formatos" tab hidden: the default formats) without
// being one of them: "Importar" reads and checks the rows
// (RevisarFilaSalidaTraslado) in a read transaction of its own, "Cargar"
// appends the accepted ones to the document, each written as a typed line
// is; the document's other lines are not touched.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/CatalogoImportacion.h"
#include "common/ClientDataSet.h"

#include <QDialog>

#include <memory>

class QPushButton;
class QTextEdit;
class TSalidaTraslado;

namespace Ui {
class TFrmImportaciones;
}
namespace datos {
class TDBLista;
}

class TFrmPsImportacionSalidaTraslado : public QDialog {
    Q_OBJECT
public:
    TFrmPsImportacionSalidaTraslado(TSalidaTraslado& documento, QWidget* padre);
    ~TFrmPsImportacionSalidaTraslado() override;

    datos::TClientDataSet CdsImportacion;
    int NumeroLinea = 0;

    void BtBtnAceptarClick();
    void BtBtnCancelarClick() { reject(); }

    QPushButton* BtBtnAceptar() const;
    datos::TDBLista* ViewImportacion() const;
    QTextEdit* ReListaErrores() const;
    // The error list as plain text.
    QString TextoErrores() const;
    // The lines loaded by "Cargar".
    int Cargadas() const { return cargadas_; }

private:
    void Importar();
    void Cargar();

    std::unique_ptr<Ui::TFrmImportaciones> ui_;
    TSalidaTraslado& doc_;
    TTransaccionPantalla lectura_;
    std::unique_ptr<TCatalogoImportacionBD> catalogo_;
    bool leida_ = false;
    int cargadas_ = 0;
};
