#include "backoffice/einvoicing/UntEInvoicingCopyContactData.h"

#include "common/FncQuorvi.h"
#include "ui_UntEInvoicingCopyContactData.h"

#include <QPushButton>
#include <QRadioButton>

TFrmEInvoicingCopyContactData::TFrmEInvoicingCopyContactData(TDestinoContacto destino, const QString& identificacion,
                                                             fb::Transaction& tr, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmEInvoicingCopyContactData>()),
      destino_(destino),
      identificacion_(identificacion),
      tr_(tr) {
    auto& u = *ui_;
    u.setupUi(this);
    const TCopiaContacto& copia = CopiaContacto(destino);
    setWindowTitle(QString::fromUtf8(copia.Titulo));
    u.LblTitulo->setText(QString::fromUtf8(copia.Titulo));
    for (const TFuenteContacto& f : copia.Fuentes) {
        auto* rb = new QRadioButton(QString::fromUtf8(f.Titulo), u.RgOrigen);
        u.LytOrigen->addWidget(rb);
        fuentes_ << rb;
    }
    fuentes_.constFirst()->setChecked(true);
    // Without a selected customer only the copy for all of them is offered.
    if (identificacion.isEmpty()) {
        u.RbSeleccionado->setEnabled(false);
        u.RbTodos->setChecked(true);
    }
    connect(u.BtnAceptar, &QPushButton::clicked, this, &TFrmEInvoicingCopyContactData::BtnAceptarClick);
    connect(u.BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmEInvoicingCopyContactData::~TFrmEInvoicingCopyContactData() = default;

void TFrmEInvoicingCopyContactData::BtnAceptarClick() {
    int fuente = 0;
    for (int i = 0; i < fuentes_.size(); ++i)
        if (fuentes_[i]->isChecked())
            fuente = i;
    const std::optional<QString> cliente =
        ui_->RbTodos->isChecked() ? std::nullopt : std::optional<QString>(identificacion_);
    try {
        (void)CopiarContacto(tr_, destino_, fuente, cliente);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    accept();
}
