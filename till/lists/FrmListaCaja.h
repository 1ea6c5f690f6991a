#pragma once
// The common ground of the till's pick lists (products, services, sellers,
// the lines of a sale): a modal window without border icons whose keys go
// first to the form (every key of its controls), turned into the till's
// function codes through the station file's bindings (FuncionTeclaCaja).
// A code the list uses is not passed on; any other key keeps its normal
// meaning in the grid (the search by typing among them). Esc and Enter close
// nothing by themselves: functions 14 and 12 do, wherever they are bound.
#include "common/ModeloDataSet.h"

#include <QDialog>

namespace datos {
class TDBLista;
}

// A read-only column of a list: field, title and width in pixels.
datos::TColumna ColumnaLista(const char* campo, const char* titulo, int ancho, bool visible = true);
// The same column, typed into (the quantity of a line).
datos::TColumna ColumnaEditable(const char* campo, const char* titulo, int ancho);

class TFrmListaCaja : public QDialog {
    Q_OBJECT
public:
    explicit TFrmListaCaja(QWidget* padre, bool encima = false);

protected:
    // Hooks the keys of every control now on the form, and the grid's.
    void PrevisualizarTeclas(datos::TDBLista* grilla);
    // A function code pressed in the list: true when the list used it.
    virtual bool EjecutarFuncion(qint16 funcion) = 0;

    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    bool Tecla(QKeyEvent* evento);
};
