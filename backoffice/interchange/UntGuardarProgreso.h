#pragma once
// TfrmGuardarProgreso ("Guardando información... por favor espere"): the
// progress window of the import screens' writing step: "Procesando....", a
// progress bar, a "&Cancel" button that no writing loop looks at, a small
// animation of pages going from one folder to another, and the counters
// "Procesados:", "Adicionados:", "Borrados:", "Actualizados:" and
// "Errores:", each "0" at first. IniciarProgreso shows it modal without
// waiting: every other window of the program is disabled until it goes.
//
// GuardarImportacion is the writing step every import shares.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ClientDataSet.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace Ui {
class TfrmGuardarProgreso;
}

class TfrmGuardarProgreso : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGuardarProgreso(QWidget* padre = nullptr);
    // Enables again what IniciarProgreso disabled.
    ~TfrmGuardarProgreso() override;

    // Disables every other window of the program, shows and activates this
    // one, and returns at once; the caller keeps it painted by processing
    // pending events after each row.
    void IniciarProgreso();
    // The five counts, each written with "#,0.00".
    void ActualizarValores(int adicionados, int actualizados, int borrados, int errores, int importados);

    QProgressBar* PbProgreso() const;
    QPushButton* BtnCancel() const;
    QLabel* Contador(const QString& titulo) const;  // by its caption: "Procesados:"...
    // The animation's frame shown now (it runs while the window exists).
    int CuadroAnimacion() const { return cuadro_; }

private:
    void AvanzarAnimacion();

    std::unique_ptr<Ui::TfrmGuardarProgreso> ui_;
    QTimer* animacion_;
    int cuadro_ = 0;
    std::vector<QPointer<QWidget>> deshabilitadas_;
};

// What the writing step does with each row of the import's data set.
struct TPasosGuardado {
    // Inserts or updates the current row in tr; raises to refuse it.
    std::function<void(TTransaccionPantalla& tr)> GrabarFila;
    // The row's key for the warning of a row that failed.
    std::function<QString()> Clave;
    // Before the first row and after the last one (before the commit), in tr.
    std::function<void(TTransaccionPantalla& tr)> AlIniciar;
    std::function<void(TTransaccionPantalla& tr)> AlTerminar;
    // A run that is stored whole or not at all: the first row that fails
    // ends the writing and its error is raised, nothing committed.
    bool TodoONada = false;
};

struct TResultadoGuardado {
    int Adicionados = 0;
    int Errores = 0;
};

// The writing step of the import screens: the progress window shown over
// the program, the data set walked from its first row with its views held,
// each row written (a row that fails shows one warning with its key and the
// others go on), the counters and the bar moved after each row, then the
// window freed and tr committed once (commit-retaining). Each row is written
// under a savepoint, so a row that fails leaves nothing of itself; a row
// that raises ErrorEscrituraImportacion shows that error's text as its
// warning. With TodoONada the first row that fails ends the writing and its
// error is raised, the window freed and nothing committed (no savepoints:
// the caller rolls the whole run back). Raises what the commit and the steps
// before and after the rows raise.
TResultadoGuardado GuardarImportacion(datos::TClientDataSet& cds, TTransaccionPantalla& tr, const TPasosGuardado& pasos,
                                      QWidget* padre = nullptr);
