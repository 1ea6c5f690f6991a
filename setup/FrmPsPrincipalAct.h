#pragma once
// The window of the database updater Actualiza: the programs installed on
// this machine, the chosen database's version and CAMBIOS log, and the
// "Proceso" and "Errores" logs of a run. Started with "A" or "C" it stays
// hidden, runs once for the back office or the till and ends.
#include <QString>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace actualizacion {
class Actualizador;
}

class TFrmPsPrincipalAct : public QWidget {
    Q_OBJECT
public:
    // argumento is the command line's first argument ("A", "C" or empty);
    // carpetaPrograma holds dbupdate.aqw (the executable's folder).
    TFrmPsPrincipalAct(const QString& argumento, const QString& carpetaPrograma, QWidget* parent = nullptr);
    ~TFrmPsPrincipalAct() override;

    // The run of a command line with "A" or "C", without showing the window:
    // 0 when every step went well, 1 when the run could not start or a change
    // or step failed. Failures also go to standard error.
    int EjecutarConArgumento();

    // Interactive handlers.
    bool LstProgramasClick(int indice);
    void ChkBaseEnUsoClick(bool marcado);
    bool BtnActualizarClick();
    void BtnCancelarClick();
    bool MniEjecutarCambioClick();

    QListWidget* LstProgramas;
    QLabel* LblVersion;
    QLabel* LblFecha;
    QLabel* LblCambio;
    QCheckBox* ChkBaseEnUso;
    QTabWidget* PgcCambios;
    QTableWidget* GrdCambios;
    QPlainTextEdit* MemProceso;
    QPlainTextEdit* MemErrores;
    QPushButton* BtnActualizar;
    QPushButton* BtnCancelar;
    QMenu* PopCambios;
    QAction* MniEjecutarCambio;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void FormActivate();
    void MostrarVersion();
    void MostrarCambios();
    void GrdCambiosMenu(const QPoint& posicion);
    void ActualizarMenu();

    QString argumento_;
    bool iniciado_ = false;
    std::unique_ptr<actualizacion::Actualizador> actualizador_;
};
