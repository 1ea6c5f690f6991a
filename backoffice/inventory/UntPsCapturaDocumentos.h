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
#include <QSerialPort>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class TFrmPsCapturaPrecio;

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
    // The sale-price dialog of this screen's entry lines (null for an exit).
    TFrmPsCapturaPrecio* FrmPsCapturaPrecio() const { return precio_; }

    // The header's steps (what its keys and focus changes run).
    void TipoElegido(int indice);
    void EntrarLineas();

    // The popup's drafts library: the lines sent as a draft of their class,
    // or a draft's lines appended.
    void EnviarLibreria();
    void LlamarLibreria();

    // The line steps.
    void EliminarLinea() override;
    // Back from the sale-price dialog: the line kept, the name cell of the
    // next row (a new one after the last).
    void SiguienteLinea();
    void TerminarDocumento() override;

    // The scale on this machine: PuertoBascula configured from till 1's
    // scale settings (ParametrosBasculaInventario), the factor kept, the
    // request command returned. Raises plataforma::ErrorPuertoSerie for a
    // setting that is not a number, and the database's error.
    void InicializarPuerto(QString& comando);
    // One reading: the weight divided by the factor; 0 when nothing usable
    // was read (kMensajeSinPeso said, or the settings' error). The port is
    // closed afterwards.
    double CapturarPeso();
    QSerialPort PuertoBascula;

public slots:
    // The picker's choice into the current line; a weighed product's
    // quantity read from the scale.
    void CopiarDatos();

protected:
    void showEvent(QShowEvent* evento) override;
    bool LineaConProducto() const override { return doc_.LineaConProducto(); }
    void SalidaCelda(datos::TDBCaptura& g, bool& aceptar) override;
    void MostrarLinea() override { MostrarTotales(); }
    void TeclaPropia(const QString& campo, int& tecla, Qt::KeyboardModifiers mods) override;

private:
    TFrmPsCapturaDocumentos(bool entrada, bool modificacion);
    void Iniciar();
    void Columnas();
    void MostrarTotales();
    // Finishing step 7: the stored document into the supplier notebook.
    void IngresarCuaderno(const QString& numero);
    // The scale's weight into the line's CANTIDAD (four decimals): a weight
    // posts the line and goes on to the price, none says so and waits in the
    // quantity.
    void PesarLinea();

    std::unique_ptr<Ui::TFrmPsCapturaDocumentos> ui_;
    TCapturaDocumentos doc_;
    bool modificacion_;
    bool mostrado_ = false;
    double factorBascula_ = 1;
    QMenu* popup_ = nullptr;
    QAction* mnuEnviar_ = nullptr;
    QAction* mnuLlamar_ = nullptr;
    QAction* mnuPrecio_ = nullptr;
    QAction* mnuVerificar_ = nullptr;
    TFrmPsCapturaPrecio* precio_ = nullptr;
};

// The entry and exit capture screen made last (null when none is open).
extern QPointer<TFrmPsCapturaDocumentos> FrmPsCapturaDocumentos;
