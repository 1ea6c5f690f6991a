/*
 * Shows start-up progress while the caller's work keeps the event loop busy, so each change of the
 * bar is followed by an explicit repaint. Iniciar sets the range that Avanzar then counts against,
 * one step per call.
 */
#include "till/capture/FrmMensajeInicial.h"

#include "ui_FrmMensajeInicial.h"

#include <QGuiApplication>
#include <QScreen>

TFrmMensajeInicial::TFrmMensajeInicial(QWidget* padre)
    : QDialog(padre, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TFrmMensajeInicial>()) {
    ui_->setupUi(this);
}

TFrmMensajeInicial::~TFrmMensajeInicial() = default;

void TFrmMensajeInicial::Iniciar(int pasos) {
    ui_->PrbInicializa->setMaximum(pasos);
    ui_->PrbInicializa->setValue(0);
    // Without a primary screen the window keeps its default position.
    if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
        QRect marco = frameGeometry();
        marco.moveCenter(pantalla->availableGeometry().center());
        move(marco.topLeft());
    }
    show();
    ui_->PrbInicializa->repaint();
}

void TFrmMensajeInicial::Avanzar() {
    // Stops at the maximum: with 8 steps a ninth call leaves the bar at 8.
    ui_->PrbInicializa->setValue(qMin(ui_->PrbInicializa->value() + 1, ui_->PrbInicializa->maximum()));
    ui_->PrbInicializa->repaint();
}

int TFrmMensajeInicial::Posicion() const { return ui_->PrbInicializa->value(); }

int TFrmMensajeInicial::Pasos() const { return ui_->PrbInicializa->maximum(); }
