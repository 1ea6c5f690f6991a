#pragma once
// TFrmPsCapturaDocumentos: the inventory entry (option 1266, "Entradas") and
// exit (option 1267, "Salidas") capture screen, and the modification of a
// stored entry (CrearModificacion, from the document maintenance). The
// header (type, consecutive, date, concept) fixes the document; the grid
// ViewCaptura captures its lines; Enter on an empty name cell finishes it:
// stored, priced and printed. The document itself is TCapturaDocumentos
// (backoffice/inventory/CapturaDocumentos.h); the screen works in a
// transaction of its own, which it commits only as the document is stored.
#include "backoffice/inventory/CapturaDocumentos.h"
#include "backoffice/inventory/CapturaInventario.h"

#include <QPointer>
#include <QWidget>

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
class TFrmPsCapturaDocumentos;
}

class TFrmPsCapturaDocumentos : public TFrmPsCapturaInventario {
    Q_OBJECT
public:
    // A new document in the direction of OpcionSeleccionada (1267 an exit,
    // any other an entry). A store that cannot be read shows its error and
    // leaves the screen closed to input.
    TFrmPsCapturaDocumentos();
    ~TFrmPsCapturaDocumentos() override;

    // The screen on a stored entry, shown in padre's frame (the main
    // window's MDI area when padre is null and the frame exists): its lines
    // loaded, type, consecutive and date fixed. Null when it cannot be read
    // (the error shown).
    static TFrmPsCapturaDocumentos* CrearModificacion(QWidget* padre, Moneda valor, const QDate& fecha,
                                                      const QString& concepto, const QString& documento,
                                                      bool modificar = true);

    TCapturaDocumentos& Documento() { return doc_; }

    QComboBox* CmbTipo() const;
    QLineEdit* EdtConsecutivo() const;
    QDateEdit* EdtFecha() const;
    QLineEdit* EdtConcepto() const;
    QLabel* LblNombreTipo() const;
    QLabel* LblClase() const;
    datos::TDBCaptura* ViewCaptura() const;
    QLabel* LblTotalArticulos() const;
    QMenu* PopMnuEntradas() const { return popup_; }
    QAction* MnuEnviarLibreria() const { return mnuEnviar_; }
    QAction* MnuLlamarLibreria() const { return mnuLlamar_; }
    QAction* MnuPrecioVenta() const { return mnuPrecio_; }
    QAction* MnuVerificarProveedor() const { return mnuVerificar_; }

    // The header's steps (what its keys and focus changes run).
    void TipoElegido(int indice);
    void EntrarLineas();

    // The popup's drafts library: the lines sent as a draft of their class,
    // or a draft's lines appended.
    void EnviarLibreria();
    void LlamarLibreria();

    // The line steps.
    void EliminarLinea() override;
    void TerminarDocumento() override;

public slots:
    // The picker's choice into the current line.
    void CopiarDatos();

protected:
    void showEvent(QShowEvent* evento) override;
    bool LineaConProducto() const override { return doc_.LineaConProducto(); }
    void SalidaCelda(datos::TDBCaptura& g, bool& aceptar) override;
    void MostrarLinea() override { MostrarTotales(); }

private:
    TFrmPsCapturaDocumentos(bool entrada, bool modificacion);
    void Iniciar();
    void Columnas();
    void MostrarTotales();
    void Pendiente(const QString& clase, const QString& titulo);

    std::unique_ptr<Ui::TFrmPsCapturaDocumentos> ui_;
    TCapturaDocumentos doc_;
    bool modificacion_;
    bool mostrado_ = false;
    QMenu* popup_ = nullptr;
    QAction* mnuEnviar_ = nullptr;
    QAction* mnuLlamar_ = nullptr;
    QAction* mnuPrecio_ = nullptr;
    QAction* mnuVerificar_ = nullptr;
};

// The entry and exit capture screen made last (null when none is open).
extern QPointer<TFrmPsCapturaDocumentos> FrmPsCapturaDocumentos;
