#pragma once
// The capture-screen layout of a cashier (CONFIGURACION), option 5238:
//   - TFrmPsEntradaConfiguracionPantalla, "Configuracion pantalla de
//     captura": the users; Enter or a double click opens the editor for the
//     row's user, Esc closes;
//   - TFrmPsConfiguracionPantalla, the modal editor ("Parametrización de la
//     captura para usuario " + the login), in a transaction of its own: a
//     still image of the till's capture screen whose grid band holds the 25
//     capture fields over one sample line; the band's header moves, resizes,
//     shows and hides columns (its context menu lists them). TEXTO stays
//     visible first and CANTIDAD visible second. A cashier without rows gets
//     the default layout written and committed at once. Enter or Esc asks
//     "¿Desea guardar la nueva configuracion?"; Sí replaces the rows and
//     commits. A load or save the database refuses is rolled back and shown
//     with the engine's message, the stored rows as they were.
#include "backoffice/catalogs/ConfiguracionCaja.h"
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ModeloDataSet.h"

#include <QDialog>
#include <QWidget>

#include <memory>

class QTableView;
class QTableWidget;
namespace Ui {
class TFrmPsConfiguracionPantalla;
class TFrmPsEntradaConfiguracionPantalla;
}  // namespace Ui

inline const QString kPreguntaGuardarConfiguracion = QStringLiteral("¿Desea guardar la nueva configuracion?");

class TFrmPsConfiguracionPantalla : public QDialog {
    Q_OBJECT
public:
    TFrmPsConfiguracionPantalla(int usuario, const QString& login, QWidget* padre = nullptr);
    ~TFrmPsConfiguracionPantalla() override;

    QTableWidget* Banda() const;
    // The band's columns as they would be saved: in their places, with
    // their widths and visibility.
    std::vector<configuracioncaja::TColumnaPantalla> Columnas() const;
    // What the user does on the band's header.
    void MoverColumna(const QString& campo, int posicion);
    void MostrarColumna(const QString& campo, bool visible);
    void AnchoColumna(const QString& campo, int ancho);
    // Replaces the stored rows by the band's; false (after the message)
    // when the database refused.
    bool Guardar();

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    int Columna(const QString& campo) const;
    void Cargar();
    void Fijas();
    void Ajustar();
    void MenuColumnas(const QPoint& punto);

    std::unique_ptr<Ui::TFrmPsConfiguracionPantalla> ui_;
    std::unique_ptr<fb::Transaction> tr_;
    int usuario_;
    std::vector<int> anchos_;  // each column's width, kept while it is hidden
    bool ajustando_ = false;
};

class TFrmPsEntradaConfiguracionPantalla : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsEntradaConfiguracionPantalla(QWidget* padre = nullptr);
    ~TFrmPsEntradaConfiguracionPantalla() override;

    TTablaBD& Tabla();
    QTableView* Grilla() const;
    datos::TModeloDataSet& Modelo() { return modelo_; }
    // The editor for the current row's user, shown modally.
    void Editar();
    void Cerrar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEntradaConfiguracionPantalla> ui_;
    TTransaccionPantalla datos_;
    datos::TModeloDataSet modelo_;
};
