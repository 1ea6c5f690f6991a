/*
 * Turns button clicks and key presses into calls on one calculator object and shows its state. The
 * window does no arithmetic: both input routes change the same `calculadora_`, so mouse and
 * keyboard can be mixed within one calculation. After a handled input, `Mostrar` must run, since
 * nothing else refreshes the two text widgets.
 */
#include "tools/quorvicalc/FrmCalculadora.h"

#include "ui_FrmCalculadora.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include <functional>

TFrmCalculadora::TFrmCalculadora(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TFrmCalculadora>()) {
    ui_->setupUi(this);
    using Op = plataforma::Calculadora::Operacion;
    // The lambdas outlive this constructor; capturing this reference is sound because it refers to
    // the member, not to a local.
    plataforma::Calculadora& c = calculadora_;
    const std::pair<QPushButton*, std::function<void()>> acciones[] = {
        {ui_->Btn0, [&c] { c.Digito(0); }},
        {ui_->Btn1, [&c] { c.Digito(1); }},
        {ui_->Btn2, [&c] { c.Digito(2); }},
        {ui_->Btn3, [&c] { c.Digito(3); }},
        {ui_->Btn4, [&c] { c.Digito(4); }},
        {ui_->Btn5, [&c] { c.Digito(5); }},
        {ui_->Btn6, [&c] { c.Digito(6); }},
        {ui_->Btn7, [&c] { c.Digito(7); }},
        {ui_->Btn8, [&c] { c.Digito(8); }},
        {ui_->Btn9, [&c] { c.Digito(9); }},
        {ui_->BtnPunto, [&c] { c.Punto(); }},
        {ui_->BtnSuma, [&c] { c.Operar(Op::Suma); }},
        {ui_->BtnResta, [&c] { c.Operar(Op::Resta); }},
        {ui_->BtnProducto, [&c] { c.Operar(Op::Producto); }},
        {ui_->BtnDivision, [&c] { c.Operar(Op::Division); }},
        {ui_->BtnIgual, [&c] { c.Igual(); }},
        {ui_->BtnPorcentaje, [&c] { c.Porcentaje(); }},
        {ui_->BtnSigno, [&c] { c.CambiarSigno(); }},
        {ui_->BtnRetroceso, [&c] { c.Retroceso(); }},
        {ui_->BtnBorrarEntrada, [&c] { c.BorrarEntrada(); }},
        {ui_->BtnBorrarTodo, [&c] { c.BorrarTodo(); }},
    };
    // `accion` is captured by copy because the table is destroyed when the constructor returns.
    for (const auto& [boton, accion] : acciones)
        connect(boton, &QPushButton::clicked, this, [this, accion] {
            accion();
            Mostrar();
        });
    Mostrar();
}

// Defined here, where the `Ui` class is complete, because `unique_ptr` needs that to delete it.
TFrmCalculadora::~TFrmCalculadora() = default;

void TFrmCalculadora::Mostrar() {
    ui_->EdtPantalla->setText(calculadora_.Pantalla());
    ui_->LblOperacion->setText(calculadora_.TextoOperacion());
}

void TFrmCalculadora::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Copy)) {
        // During an error this copies the error text, as `Pantalla` returns it.
        QGuiApplication::clipboard()->setText(calculadora_.Pantalla());
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        calculadora_.Pegar(QGuiApplication::clipboard()->text());
        Mostrar();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: calculadora_.Igual(); break;
    case Qt::Key_Backspace: calculadora_.Retroceso(); break;
    case Qt::Key_Escape: calculadora_.BorrarTodo(); break;
    case Qt::Key_Delete: calculadora_.BorrarEntrada(); break;
    case Qt::Key_F9: calculadora_.CambiarSigno(); break;
    default:
        // Shift alone gives empty text, so it goes to the base class and the display isn't
        // redrawn.
        if (e->text().size() != 1 || !calculadora_.Tecla(e->text().at(0))) {
            QWidget::keyPressEvent(e);
            return;
        }
    }
    Mostrar();
}
