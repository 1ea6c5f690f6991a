/*
 * Lists the print variables in a read-only grid and lets the user change the selected one's format
 * in a panel below the same window's control. MnuModificarClick fills the panel according to the
 * class of the variable's TIPO, and from then on each choice goes through Grabar, which writes one
 * field and commits it at once. So BtnAceptarClick has only the free text left to write before it
 * closes the panel. The flag llenando_ separates values set by the code from those set by the
 * user. The table may be missing or closed after a failed opening, and the handlers check for
 * that.
 */
#include "backoffice/catalogs/UntCreaFormatoVariables.h"

#include "backoffice/catalogs/ConfiguracionCaja.h"
#include "common/FncQuorvi.h"
#include "printing/UntPsDMImpresion.h"
#include "ui_UntCreaFormatoVariables.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>

using configuracioncaja::TClaseVariable;

TFrmCreaFormatoVariables::TFrmCreaFormatoVariables(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmCreaFormatoVariables>()),
      datos_(DMGlobal()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    auto& u = *ui_;
    u.PnlFormato->hide();
    u.GrdVariables->verticalHeader()->hide();
    // The grid's keys pass through eventFilter, which gives Enter, Escape and the rest their
    // meaning in this window.
    u.GrdVariables->installEventFilter(this);

    popup_ = new QMenu(this);
    mnuModificar_ = popup_->addAction(QStringLiteral("Modificar"));
    connect(mnuModificar_, &QAction::triggered, this, &TFrmCreaFormatoVariables::MnuModificarClick);
    // The point comes in the viewport's coordinates, so it is the viewport that maps it to the
    // screen.
    connect(u.GrdVariables, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        Habilitar();
        popup_->popup(ui_->GrdVariables->viewport()->mapToGlobal(p));
    });

    // Numbers the radio buttons from 0 in the order they have as children of the box. That number
    // is what gets stored in FORMATO or FORMATOTEXTO, so reordering the buttons in the form
    // changes the meaning of the stored values.
    const auto grupo = [this](QWidget* caja) {
        auto* g = new QButtonGroup(this);
        int i = 0;
        for (QRadioButton* b : caja->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            g->addButton(b, i++);
        return g;
    };
    numerico_ = grupo(u.RgNumerico);
    fechas_ = grupo(u.RgFechas);
    texto_ = grupo(u.RgTexto);
    // A pattern with decimals also stores the number now in the spin box, since the user may
    // accept it without touching it. idClicked comes only from a user's click, so checking a
    // button from code writes nothing.
    connect(numerico_, &QButtonGroup::idClicked, this, [this](int i) {
        Grabar("FORMATO", QString::number(i));
        MostrarDecimales(i);
        if (configuracioncaja::PatronConDecimales(i))
            Grabar("DECIMALES", ui_->SpnDecimales->value());
    });
    connect(fechas_, &QButtonGroup::idClicked, this, [this](int i) { Grabar("FORMATO", QString::number(i)); });
    connect(texto_, &QButtonGroup::idClicked, this, [this](int i) { Grabar("FORMATOTEXTO", QString::number(i)); });
    // Unlike idClicked, valueChanged also fires when code sets the value, hence the test of
    // llenando_. With no pattern checked, checkedId gives -1.
    connect(u.SpnDecimales, &QSpinBox::valueChanged, this, [this](int d) {
        if (!llenando_ && configuracioncaja::PatronConDecimales(numerico_->checkedId()))
            Grabar("DECIMALES", d);
    });
    // The box is shown only for some text variables; while it is hidden, the end of an edit must
    // not write CONTENIDO.
    connect(u.EdtContenido, &QLineEdit::editingFinished, this, [this] {
        if (ui_->EdtContenido->isVisible())
            Grabar("CONTENIDO", ui_->EdtContenido->text());
    });
    connect(u.BtnAceptar, &QPushButton::clicked, this, &TFrmCreaFormatoVariables::BtnAceptarClick);

    try {
        // Without the printing module the table name and the order fall back to VARIABLES by
        // CODIGO.
        const TTablaImpresion* variables = DMImpresion ? &DMImpresion->TblVariable : nullptr;
        tabla_ = std::make_unique<TTablaBD>(datos_.Transaccion(),
                                            variables ? variables->TableName() : QStringLiteral("VARIABLES"));
        // The pattern's text in place of its digit.
        tabla_->FieldByName(QStringLiteral("FORMATO")).OnGetText = [this](datos::TField& campo, QString& texto,
                                                                          bool mostrar) {
            texto = campo.AsString();
            if (mostrar)
                texto = configuracioncaja::TextoFormato(tabla_->FieldByName(QStringLiteral("TIPO")).AsString(),
                                                        campo.AsString(),
                                                        tabla_->FieldByName(QStringLiteral("FORMATOTEXTO")).AsString());
        };
        tabla_->SetIndexFieldNames(variables ? variables->IndexFieldNames() : QStringLiteral("CODIGO"));
        tabla_->Open();
        // Reached only if the table opened; after an error the model stays without a data set and
        // the window comes up with an empty grid.
        modelo_.SetDataSet(tabla_.get());
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    const auto columna = [](const char* campo, int ancho) {
        datos::TColumna c;
        c.FieldName = QLatin1String(campo);
        c.Titulo = QLatin1String(campo);
        c.Ancho = ancho;
        c.ReadOnly = true;
        c.Alineacion = int(Qt::AlignLeft | Qt::AlignVCenter);
        return c;
    };
    modelo_.SetColumnas({columna("CODIGO", 70), columna("NOMBRE", 300), columna("TIPO", 50), columna("FORMATO", 140)});
    u.GrdVariables->setModel(&modelo_);
    for (int i = 0; i < modelo_.columnCount(); ++i)
        u.GrdVariables->setColumnWidth(i, modelo_.Columna(i).Ancho);
    // Keeps the table's current row equal to the grid's, because Habilitar, MnuModificarClick and
    // Grabar all work on the table's current row.
    connect(u.GrdVariables->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& actual) {
                if (tabla_ && tabla_->Active() && actual.isValid() && actual.row() != tabla_->FilaActual())
                    tabla_->IrAFila(actual.row());
                Habilitar();
            });
    // Done after the connection above, so that selecting the first row also runs its handler.
    if (modelo_.rowCount() > 0)
        u.GrdVariables->setCurrentIndex(modelo_.index(0, 0));

    Habilitar();
}

// The view lets go of the model and the model of the table before the table is closed and
// destroyed. The error is shown here because an exception leaving a destructor would end the
// program.
TFrmCreaFormatoVariables::~TFrmCreaFormatoVariables() {
    ui_->GrdVariables->setModel(nullptr);
    modelo_.SetDataSet(nullptr);
    try {
        datos_.ConfirmarAlCerrar(tabla_.get());
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

QTableView* TFrmCreaFormatoVariables::Grilla() const { return ui_->GrdVariables; }

void TFrmCreaFormatoVariables::Habilitar() {
    const bool hay = tabla_ && tabla_->Active() && !tabla_->IsEmpty();
    mnuModificar_->setEnabled(
        hay && configuracioncaja::ClaseVariable(tabla_->FieldByName(QStringLiteral("TIPO")).AsString()) !=
                   TClaseVariable::Otra);
}

// An exclusive group does not let its checked button be unchecked, so exclusivity is lifted while
// the buttons are cleared and then restored.
void TFrmCreaFormatoVariables::LimpiarGrupos() {
    for (QButtonGroup* g : {numerico_, fechas_, texto_}) {
        g->setExclusive(false);
        for (QAbstractButton* b : g->buttons())
            b->setChecked(false);
        g->setExclusive(true);
    }
}

void TFrmCreaFormatoVariables::MostrarDecimales(int patron) {
    const bool con = configuracioncaja::PatronConDecimales(patron);
    ui_->LblDecimales->setVisible(con);
    ui_->SpnDecimales->setVisible(con);
}

void TFrmCreaFormatoVariables::MnuModificarClick() {
    // Enter arrives here without going through the popup menu, so the state of the action is
    // worked out again and serves as the guard; past it, the table is known to be open and not
    // empty.
    Habilitar();
    if (!mnuModificar_->isEnabled())
        return;
    auto& u = *ui_;
    TTablaBD& t = *tabla_;
    const TClaseVariable clase = configuracioncaja::ClaseVariable(t.FieldByName(QStringLiteral("TIPO")).AsString());
    // Gives -1 for an empty or non-numeric field; no button has that number, so none is checked.
    const auto indice = [&t](const char* campo) {
        bool ok = false;
        const int i = t.FieldByName(QLatin1String(campo)).AsString().trimmed().toInt(&ok);
        return ok ? i : -1;
    };
    // Stays on until the panel is filled; otherwise setting the spin box would write DECIMALES
    // back to the row.
    llenando_ = true;
    LimpiarGrupos();
    u.LblDecimales->hide();
    u.SpnDecimales->hide();
    u.RgNumerico->setVisible(clase == TClaseVariable::Numero);
    u.RgFechas->setVisible(clase == TClaseVariable::Fecha);
    u.RgTexto->setVisible(clase == TClaseVariable::Texto);
    const bool contenido = clase == TClaseVariable::Texto &&
                           configuracioncaja::ConTextoFinal(t.FieldByName(QStringLiteral("CODIGO")).AsInteger());
    u.LblContenido->setVisible(contenido);
    u.EdtContenido->setVisible(contenido);
    u.EdtContenido->setText(t.FieldByName(QStringLiteral("CONTENIDO")).AsString());
    // The grid is locked while the panel is open, so the row being changed stays the current one.
    // BtnAceptarClick unlocks it.
    u.GrdVariables->setEnabled(false);
    u.PnlFormato->show();
    if (clase == TClaseVariable::Numero) {
        if (QAbstractButton* b = numerico_->button(indice("FORMATO")))
            b->setChecked(true);
        const int decimales = t.FieldByName(QStringLiteral("DECIMALES")).AsInteger();
        u.SpnDecimales->setValue(decimales > 0 ? decimales : u.SpnDecimales->value());
        MostrarDecimales(indice("FORMATO"));
        u.RgNumerico->setFocus();
    } else if (clase == TClaseVariable::Fecha) {
        // The date patterns open with no choice marked.
        u.RgFechas->setFocus();
    } else {
        // A variable without a stored case shows the first choice, but FORMATOTEXTO is not written
        // until the user clicks one.
        const int caso = indice("FORMATOTEXTO");
        if (QAbstractButton* b = texto_->button(caso < 0 ? 0 : caso))
            b->setChecked(true);
        u.RgTexto->setFocus();
    }
    llenando_ = false;
}

// Writes one field of the current row and commits only when the table reports the row as written.
// Two calls in a row, as for FORMATO and DECIMALES, are two separate commits: if the second fails,
// the first remains.
void TFrmCreaFormatoVariables::Grabar(const char* campo, const QVariant& valor) {
    if (llenando_ || !tabla_ || !tabla_->Active() || tabla_->IsEmpty())
        return;
    try {
        tabla_->Edit();
        tabla_->FieldByName(QLatin1String(campo)).SetValue(valor);
        if (tabla_->Grabar())
            datos_.Confirmar();
    } catch (const plataforma::Error& e) {
        // The failure may come before or after the row leaves edit mode, so the edit is cancelled
        // only if it is still pending.
        if (tabla_->State() == datos::dsEdit)
            tabla_->Cancel();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmCreaFormatoVariables::BtnAceptarClick() {
    // Must come before the panel is hidden, since the box then stops being visible and its text
    // would not be written.
    if (ui_->EdtContenido->isVisible())
        Grabar("CONTENIDO", ui_->EdtContenido->text());
    ui_->PnlFormato->hide();
    LimpiarGrupos();
    // Enabled before it takes the focus, because a disabled widget cannot receive it.
    ui_->GrdVariables->setEnabled(true);
    ui_->GrdVariables->setFocus();
}

// Inside an MDI area the frame around this widget has to be closed too, so the request goes to the
// subwindow.
void TFrmCreaFormatoVariables::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

bool TFrmCreaFormatoVariables::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->GrdVariables && evento->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(evento)->key();
        if (k == Qt::Key_Escape) {
            Cerrar();
            // Returning true keeps the key from the grid's own handling.
            return true;
        }
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            MnuModificarClick();
            return true;
        }
    }
    if (objeto == ui_->GrdVariables && evento->type() == QEvent::KeyRelease) {
        const int k = static_cast<QKeyEvent*>(evento)->key();
        // Enter is excluded so that releasing the key that opened the panel does not hide it
        // again.
        if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Escape) {
            ui_->PnlFormato->hide();
            LimpiarGrupos();
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
