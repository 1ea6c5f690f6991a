#pragma once
// TFrmPsCapturaDocumentosSalidaTraslado (option 1271, "Salida de
// productos"): a transfer of products out to other stores of the directory,
// a document of class "ST" whose every line names its destination. The
// document is TSalidaTraslado (backoffice/inventory/SalidaTraslado.h): each
// line is written as it is posted, in the screen's own transaction, and
// shows what the database stored. Finishing checks the stock, numbers the
// document under its type's lock, writes the transfer file under a
// temporary name as PARAMETROS_TRASFERENCIA says, commits, then gives the
// file its name, offers to mail it (TFrmPsDatosParaCorreo) and prints the
// document. Leaving without finishing rolls every line back.
#include "backoffice/inventory/CapturaInventario.h"
#include "backoffice/inventory/SalidaTraslado.h"

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;

namespace datos {
class TDBCaptura;
}
namespace Ui {
class TFrmPsCapturaDocumentosSalidaTraslado;
}

class TFrmPsCapturaDocumentosSalidaTraslado : public TFrmPsCapturaInventario {
    Q_OBJECT
public:
    TFrmPsCapturaDocumentosSalidaTraslado();
    ~TFrmPsCapturaDocumentosSalidaTraslado() override;

    TSalidaTraslado& Documento() { return doc_; }
    // False when the screen said why it cannot work (no directory) and is closing.
    bool Disponible() const { return disponible_; }

    QComboBox* CmbTipo() const;
    QLineEdit* EdtConsecutivo() const;
    QDateEdit* EdtFecha() const;
    QLineEdit* EdtConcepto() const;
    QLabel* LblNombre() const;
    QLabel* LblReferencia() const;
    datos::TDBCaptura* ViewCaptura() const;
    QMenu* PopMnuSalida() const { return popup_; }
    QAction* MnuImportar() const { return importar_; }

    // The header's steps.
    void TipoElegido(int indice) { encabezado_->TipoElegido(indice); }
    // Enter in the concept: the header fixed, the directory read, the lines
    // opened with a first one.
    void EntrarLineas();

    // The line steps.
    void EliminarLinea() override;
    void TerminarDocumento() override;
    // The destination's drop-down (the cell's button, F4 or Alt+Down): the
    // directory's stores by name; the one chosen goes into the line, posted.
    void ElegirDestino();
    void FijarDestino(int codigo);
    // "Importar Salida por Traslado": the import of lines, modal.
    void ImportarSalida();
    // The transfer file's name as the save dialog gives it (empty: none
    // chosen); tests put their own chooser in its place.
    std::function<QString()> ElegirArchivo;

public slots:
    // The picker's choice into the current line, then the quantity.
    void CopiarDatos();

protected:
    bool LineaConProducto() const override { return doc_.LineaConProducto(); }
    void SalidaCelda(datos::TDBCaptura& g, bool& aceptar) override;
    void MostrarLinea() override;
    void TeclaPropia(const QString& campo, int& tecla, Qt::KeyboardModifiers mods) override;
    void showEvent(QShowEvent* evento) override;

private:
    void Preparar();
    void Seguir();
    // The current line posted; a line the database refuses is said and stays in edit.
    bool PostarLinea();
    void EnfocarCampo(const QString& campo);
    QString NombreArchivo();
    void EnviarCorreo(const QString& ruta);

    std::unique_ptr<Ui::TFrmPsCapturaDocumentosSalidaTraslado> ui_;
    TSalidaTraslado doc_;
    QList<TAlmacenDirectorio> directorio_;
    bool disponible_ = true;
    bool mostrado_ = false;
    QMenu* popup_ = nullptr;
    QAction* importar_ = nullptr;
};
