/*
 * Edits the name of a concept in a row the caller has already inserted. The editor is tied to the
 * table's column, and the two buttons only report back through callbacks, so posting or cancelling
 * the row is left to the caller.
 */
#include "backoffice/reports/UntPsDetalleListaConceptos.h"

#include "common/EnlaceEditores.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "ui_UntPsDetalleListaConceptos.h"

TFrmPsDetalleListaConceptos::TFrmPsDetalleListaConceptos(datos::TDataSet& tabla, QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsDetalleListaConceptos>()),
      enlace_(new datos::TEnlaceEditores(&tabla, this)) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    enlace_->Edicion(ui_->EdtNombre, QStringLiteral("MAC_DESCRIPCION"));
    const auto habilitar = [this] { ui_->BtnAceptar->setEnabled(!ui_->EdtNombre->text().trimmed().isEmpty()); };
    connect(ui_->EdtNombre, &QLineEdit::textChanged, this, habilitar);
    // Run once by hand, since textChanged fires only on a change and the button needs its first
    // state.
    habilitar();
    ui_->EdtNombre->installEventFilter(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, [this] {
        // Written before the callback, so the handler finds the typed name in the row.
        enlace_->Escribir(ui_->EdtNombre);
        if (OnAceptar)
            OnAceptar();
    });
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, [this] {
        if (OnCancelar)
            OnCancelar();
    });
}

// Defined here, where the Ui class is complete, as unique_ptr needs to delete it.
TFrmPsDetalleListaConceptos::~TFrmPsDetalleListaConceptos() = default;

QLineEdit* TFrmPsDetalleListaConceptos::EdtNombre() const { return ui_->EdtNombre; }
QPushButton* TFrmPsDetalleListaConceptos::BtnAceptar() const { return ui_->BtnAceptar; }
QPushButton* TFrmPsDetalleListaConceptos::BtnCancelar() const { return ui_->BtnCancelar; }

bool TFrmPsDetalleListaConceptos::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->EdtNombre && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild();
            // Consumes the key, so Enter only moves the focus.
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
