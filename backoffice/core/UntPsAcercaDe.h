#pragma once
// TFrmPsAcercaDe: the back office's about box, shown modally from the frame's
// "Acerca de..." button: the program's version, the database's change number
// (read afresh through SqlVersion) and the store the program is licensed to.
// Made into FrmPsAcercaDe; it frees itself when it closes (Esc or the close
// button).
#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsAcercaDe;
}

class TFrmPsAcercaDe : public QDialog {
    Q_OBJECT
public:
    // Raises fb::Error when VERSION cannot be read.
    explicit TFrmPsAcercaDe(QWidget* propietario = nullptr);
    ~TFrmPsAcercaDe() override;

    // Makes the box into FrmPsAcercaDe, centred over propietario, and shows
    // it modally.
    static void Mostrar(QWidget* propietario);

private:
    std::unique_ptr<Ui::TFrmPsAcercaDe> ui_;
};

extern TFrmPsAcercaDe* FrmPsAcercaDe;

// "Versión Programa: " and the program's version, alone when there is none.
QString TextoVersionPrograma(const QString& version);
