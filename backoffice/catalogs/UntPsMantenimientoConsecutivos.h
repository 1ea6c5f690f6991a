#pragma once
// TFrmPsMantenimientoConsecutivos ("Mantenimiento de consecutivos"): the
// prefix and the range of one invoice numbering group (backoffice/catalogs/Consecutivos.h)
// of a group that numbers by parts. The store detail opens it for groups 1,
// 2, 4 and 5, the till detail for 3 and 6:
//
//     auto* d = new TFrmPsMantenimientoConsecutivos(Lista().Datos().Transaccion(), this);
//     d->Modulo = kModuloCaja; d->CodigoCaja = codigo; d->Clase = kClasePos;
//     d->Contingencia = kNumeracionNormal;
//     d->Editores = {EdtPrefijo, EdtConsecutivo, EdtConsecutivoFinal, &Enlace()};
//     const bool escrito = d->exec() == QDialog::Accepted;   // d is gone here
//
// It refuses while a shift is open or suspended and when the first number
// names an invoice of the class (both keep it open), and when another group
// already holds the prefix (it closes without writing). On acceptance it
// writes the prefix, the first and the last number into the opener's editors
// (and through Enlace into their fields); the opener saves them with its row.
// The only thing it writes to the database is the deactivation of the
// prefix's electronic-document definition when the group is set blank, in
// the opener's transaction, so the opener's "Cancelar" undoes it.
//
// The window has no border icons, is centred on its parent and frees itself
// when it closes; Enter in the three editors acts as Tab.
#include "common/EnlaceEditores.h"
#include "platform/Firebird.h"

#include <QDialog>

#include <memory>

class QAbstractButton;
class QLineEdit;

namespace Ui {
class TFrmPsMantenimientoConsecutivos;
}

// The opener's editors of the group.
struct TEditoresConsecutivo {
    QLineEdit* Prefijo = nullptr;
    QLineEdit* Inicial = nullptr;
    QLineEdit* Final = nullptr;
    // Writes the three into their fields when set.
    datos::TEnlaceEditores* Enlace = nullptr;
};

class TFrmPsMantenimientoConsecutivos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsMantenimientoConsecutivos(fb::Transaction& transaccion, QWidget* padre = nullptr);
    ~TFrmPsMantenimientoConsecutivos() override;

    // The inputs, set before it shows.
    int Modulo = 1;        // kModuloAlmacen, kModuloCaja
    int CodigoCaja = 0;    // the till's CODIGO; 0 from the store
    int Clase = 1;         // kClasePos, kClaseVenta
    int Contingencia = 0;  // kNumeracionNormal, kNumeracionContingencia
    TEditoresConsecutivo Editores;

    QLineEdit* EdtPrefijo() const;
    QLineEdit* EdtConsecutivoInicial() const;
    QLineEdit* EdtConsecutivoFinal() const;
    QAbstractButton* ChkEnBlanco() const;
    QAbstractButton* BtnAceptar() const;
    QAbstractButton* BtnCancelar() const;

    void BtnAceptarClick();
    void BtnCancelarClick();
    void ChkEnBlancoClick();
    void EdtConsecutivoInicialChange();
    // The last number is not greater than the first: emptied and focused.
    void EdtConsecutivoFinalExit();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Escribir(QLineEdit* editor, const QString& texto);

    std::unique_ptr<Ui::TFrmPsMantenimientoConsecutivos> ui_;
    fb::Transaction& tr_;
};
