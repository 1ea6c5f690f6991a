#pragma once
// TDelegadoEdicionPago: the editable cells of a grid that a cell is left
// only with Enter (the till's payment screens, the back office's limits per
// classification): while a cell is open, Up, Down and Tab show
// kMensajeSalirEdicion and are dropped. The screens derive their cell rules
// from it.
#include "common/FncQuorvi.h"

#include <QStyledItemDelegate>

class TDelegadoEdicionPago : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The view makes the delegate its editors' event filter.
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};
