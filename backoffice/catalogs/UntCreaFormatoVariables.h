#pragma once
// TFrmCreaFormatoVariables, "Formato de las Variables" (option 5242): how
// each print variable is written on paper (VARIABLES, the print data
// module's TblVariable): the number pattern and its decimals, the date
// pattern, the text case, and the closing text of the amounts in words 301,
// 311 and 313. The read-only grid lists every variable by CODIGO with its
// pattern's text in the FORMATO column; "Modificar" (Enter) opens the panel
// "Elija el formato para la impresión" for a text, number or date variable,
// and each choice is posted and committed at once. "Aceptar" closes the
// panel, any other key in the grid hides it, Esc closes the screen
// (committing what is left).
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ModeloDataSet.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class QMenu;
class QTableView;
namespace Ui {
class TFrmCreaFormatoVariables;
}

class TFrmCreaFormatoVariables : public QWidget {
    Q_OBJECT
public:
    explicit TFrmCreaFormatoVariables(QWidget* padre = nullptr);
    ~TFrmCreaFormatoVariables() override;

    TTablaBD& Tabla() { return *tabla_; }
    datos::TModeloDataSet& Modelo() { return modelo_; }
    QTableView* Grilla() const;
    QAction* MnuModificar() const { return mnuModificar_; }
    // The panel's three choices (their buttons are numbered from 0).
    QButtonGroup* GrupoNumerico() const { return numerico_; }
    QButtonGroup* GrupoFechas() const { return fechas_; }
    QButtonGroup* GrupoTexto() const { return texto_; }

    // Opens the panel for the current variable (nothing for a kind without
    // formats).
    void MnuModificarClick();
    // Hides the panel, clears its choices and gives the grid back.
    void BtnAceptarClick();
    void Cerrar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Habilitar();
    void Grabar(const char* campo, const QVariant& valor);
    void LimpiarGrupos();
    void MostrarDecimales(int patron);

    std::unique_ptr<Ui::TFrmCreaFormatoVariables> ui_;
    TTransaccionPantalla datos_;
    std::unique_ptr<TTablaBD> tabla_;
    datos::TModeloDataSet modelo_;
    QMenu* popup_ = nullptr;
    QAction* mnuModificar_ = nullptr;
    QButtonGroup* numerico_ = nullptr;
    QButtonGroup* fechas_ = nullptr;
    QButtonGroup* texto_ = nullptr;
    bool llenando_ = false;
};
