#pragma once
// TFrmPsEstAutorizacionAdmin (global FrmPsEstAutorizacionAdmin),
// "  Autorización Administrador": the one prompt through which an
// administrator of the station file lets the cashier go past a limit. The
// capture screen creates it once (CrearDialogosCaptura) and every till
// screen reuses it:
//   FrmPsEstAutorizacionAdmin->Autorizar(u'R')      change above the cap
//   FrmPsEstAutorizacionAdmin->Autorizar(u'M')      credit, values, notes
//   FrmPsEstAutorizacionAdmin->Autorizar(u'D')      return above the cap
//   FrmPsEstAutorizacionAdmin->Autorizar(u'U')      e-invoicing utilities
//   FrmPsEstAutorizacionAdmin->Autorizar(texto)     a text of the caller's
// Each shows it modally and answers whether an administrator authorised
// (Tag() 1); NombreAdministrador() and CodigoAdministrador() then tell who.
// Set by hand: Modo, and Mensaje for one showing (cleared when it closes).
// No password is kept here: the typed one is checked by
// ComprobarClaveUsuario, and the fifth wrong one of a showing closes it
// unauthorised.
#include "till/core/UntPsEstFunciones.h"

#include <QDialog>

#include <memory>

class QKeyEvent;

namespace Ui {
class TFrmPsEstAutorizacionAdmin;
}

class TFrmPsEstAutorizacionAdmin : public QDialog, public TAutorizacionAdmin {
    Q_OBJECT
public:
    explicit TFrmPsEstAutorizacionAdmin(QWidget* propietario = nullptr);
    ~TFrmPsEstAutorizacionAdmin() override;

    QChar Modo;
    QString Mensaje;

    int Tag() const { return tag_; }
    const QString& NombreAdministrador() const { return administrador_; }
    qint32 CodigoAdministrador() const { return codigo_; }

    // Shown modally in that mode, or with that text; true when authorised.
    bool Autorizar(QChar modo);
    bool Autorizar(const QString& texto) override;

    void FormShow();
    // Code 14 released anywhere closes unauthorised; true when it was.
    bool FormKeyUp(QKeyEvent* evento);
    // False when the name is no administrator's (the message shown).
    bool EdtNombreExit();
    // The typed password, checked: Tag 1 and closed when right.
    void ValidarClave();

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstAutorizacionAdmin> ui_;
    int tag_ = 0;
    QString administrador_;
    qint32 codigo_ = 0;
    TIntentosClave intentos_;
};

extern TFrmPsEstAutorizacionAdmin* FrmPsEstAutorizacionAdmin;
