/*
 * Edits a chart in place: AsignarGrafica copies the chart's state into the controls and remembers
 * its label and value fields, and from then on each choice acts on the chart at once. Accepting
 * therefore just closes the dialog, with nothing left to apply. The handlers do nothing until a
 * chart is assigned.
 */
#include "backoffice/reports/FrmPropiedades.h"

#include "common/FncQuorvi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "ui_FrmPropiedades.h"

namespace {

// The sample picture of a chart type.
QPixmap Muestra(TTipoGrafica tipo) {
    QPixmap p(64, 48);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor colores[] = {QColor(0x4F81BD), QColor(0xC0504D), QColor(0x9BBB59), QColor(0x8064A2)};
    const int alturas[] = {20, 36, 12, 28};
    // The shapes share the same four sample values. A type without a case here leaves the plain
    // white picture.
    switch (tipo) {
    case TTipoGrafica::Torta:
        for (int i = 0; i < 4; ++i) {
            g.setBrush(colores[i]);
            // Qt counts pie angles in sixteenths of a degree, so 90 * 16 is a quarter turn; slice
            // i = 2 starts at 2880, which is 180 degrees.
            g.drawPie(QRect(12, 4, 40, 40), i * 90 * 16, 90 * 16);
        }
        break;
    // Adding 16 gives lengths of 36, 52, 28 and 44; from x = 4 the longest ends at 56, inside the
    // width of 64.
    case TTipoGrafica::Horizontal:
        for (int i = 0; i < 4; ++i)
            g.fillRect(QRect(4, 4 + i * 11, alturas[i] + 16, 8), colores[i]);
        break;
    case TTipoGrafica::Barras:
        // y grows downwards, so a bar is placed by its top: height 20 starts at 44 - 20 = 24 and
        // ends on the base line at 44.
        for (int i = 0; i < 4; ++i)
            g.fillRect(QRect(6 + i * 14, 44 - alturas[i], 10, alturas[i]), colores[i]);
        break;
    case TTipoGrafica::Linea:
    case TTipoGrafica::Area: {
        QPolygonF linea;
        for (int i = 0; i < 4; ++i)
            linea << QPointF(6 + i * 17, 44 - alturas[i]);
        if (tipo == TTipoGrafica::Area) {
            QPolygonF area = linea;
            // The line's points lie at x = 6, 23, 40 and 57. The two corners close it along the
            // base line from right to left, so the outline does not cross itself.
            area << QPointF(57, 44) << QPointF(6, 44);
            g.setBrush(colores[0]);
            g.drawPolygon(area);
        } else {
            g.setPen(QPen(colores[0], 2));
            g.drawPolyline(linea);
        }
        break;
    }
    }
    return p;
}

}  // namespace

TFrmPropiedades::TFrmPropiedades(QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPropiedades>()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->cbEtiqueta->addItems(NombresEstiloMarca());
    ui_->cbEtiquetaPromedio->addItems(NombresEstiloMarca());
    ui_->LblEtiquetaPromedio->hide();
    ui_->cbEtiquetaPromedio->hide();
    // The signals activated and clicked come from the user's actions, not from setCurrentIndex or
    // setChecked, so AsignarGrafica can fill the controls without changing the chart.
    connect(ui_->cbGrafica, &QComboBox::activated, this, [this] { RegenerarGrafica(); });
    // The index is cast straight to TEstiloMarca, so the names from NombresEstiloMarca must keep
    // the order of that enumeration.
    connect(ui_->cbEtiqueta, &QComboBox::activated, this, [this](int i) {
        if (grafica_)
            grafica_->SetEstiloMarcas(TEstiloMarca(i));
    });
    connect(ui_->cbEtiquetaPromedio, &QComboBox::activated, this, [this](int i) {
        if (grafica_)
            grafica_->SetEstiloPromedio(TEstiloMarca(i));
    });
    connect(ui_->chkPromedio, &QCheckBox::clicked, this, &TFrmPropiedades::ChkPromedioClick);
    connect(ui_->rbResultado, &QRadioButton::clicked, this, [this] { Ordenar(TOrdenGrafica::Resultado); });
    connect(ui_->rbAscendente, &QRadioButton::clicked, this, [this] { Ordenar(TOrdenGrafica::Ascendente); });
    connect(ui_->rbDescendente, &QRadioButton::clicked, this, [this] { Ordenar(TOrdenGrafica::Descendente); });
    connect(ui_->BtnZoomMas, &QPushButton::clicked, this, [this] {
        if (grafica_)
            grafica_->Zoom(1.2);
    });
    connect(ui_->BtnZoomMenos, &QPushButton::clicked, this, [this] {
        if (grafica_)
            grafica_->Zoom(0.5);
    });
    connect(ui_->BtnLimpiar, &QPushButton::clicked, this, [this] {
        if (grafica_)
            grafica_->Limpiar();
    });
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmPropiedades::~TFrmPropiedades() = default;

QComboBox* TFrmPropiedades::CbGrafica() const { return ui_->cbGrafica; }
QComboBox* TFrmPropiedades::CbEtiqueta() const { return ui_->cbEtiqueta; }
QComboBox* TFrmPropiedades::CbEtiquetaPromedio() const { return ui_->cbEtiquetaPromedio; }
QCheckBox* TFrmPropiedades::ChkPromedio() const { return ui_->chkPromedio; }
QLabel* TFrmPropiedades::LblCampos() const { return ui_->LblCampos; }
QLabel* TFrmPropiedades::ImgMuestra() const { return ui_->ImgMuestra; }
QRadioButton* TFrmPropiedades::RbResultado() const { return ui_->rbResultado; }
QRadioButton* TFrmPropiedades::RbAscendente() const { return ui_->rbAscendente; }
QRadioButton* TFrmPropiedades::RbDescendente() const { return ui_->rbDescendente; }
QPushButton* TFrmPropiedades::BtnZoomMas() const { return ui_->BtnZoomMas; }
QPushButton* TFrmPropiedades::BtnZoomMenos() const { return ui_->BtnZoomMenos; }
QPushButton* TFrmPropiedades::BtnLimpiar() const { return ui_->BtnLimpiar; }
QPushButton* TFrmPropiedades::BtnAceptar() const { return ui_->BtnAceptar; }

void TFrmPropiedades::MostrarTipo(TTipoGrafica tipo) {
    ui_->ImgMuestra->setPixmap(Muestra(tipo));
    ui_->chkPromedio->setEnabled(tipo != TTipoGrafica::Torta);
}

void TFrmPropiedades::AsignarGrafica(TGraficaConsulta* grafica, datos::TDataSet* ds) {
    // Tested before any member changes, so a null chart leaves the earlier assignment intact.
    if (!grafica)
        throw plataforma::Error(kMensajeErrorCambiarGrafica);
    grafica_ = grafica;
    ds_ = ds;
    const TTipoGrafica tipo = grafica->Tipo();
    etiquetas_ = grafica->CampoEtiquetas();
    valores_ = grafica->CampoValores();
    // The types count from 1 and the list from 0: type 3 selects index 2, and RegenerarGrafica
    // adds the 1 back. The entries of the list must follow the order of TTipoGrafica.
    ui_->cbGrafica->setCurrentIndex(int(tipo) - 1);
    ui_->cbEtiqueta->setCurrentIndex(int(grafica->EstiloMarcas()));
    ui_->chkPromedio->setChecked(grafica->TienePromedio());
    ui_->LblEtiquetaPromedio->setVisible(grafica->TienePromedio());
    ui_->cbEtiquetaPromedio->setVisible(grafica->TienePromedio());
    ui_->rbResultado->setChecked(grafica->Orden() == TOrdenGrafica::Resultado);
    ui_->rbAscendente->setChecked(grafica->Orden() == TOrdenGrafica::Ascendente);
    ui_->rbDescendente->setChecked(grafica->Orden() == TOrdenGrafica::Descendente);
    ui_->LblCampos->setText(QStringLiteral("Nombres: %1 - Valores: %2").arg(etiquetas_, valores_));
    MostrarTipo(tipo);
}

void TFrmPropiedades::RegenerarGrafica() {
    if (!grafica_)
        return;
    const auto tipo = TTipoGrafica(ui_->cbGrafica->currentIndex() + 1);
    // Clearing the box in code does not run ChkPromedioClick, so the two average controls are
    // hidden by hand.
    ui_->chkPromedio->setChecked(false);
    ui_->LblEtiquetaPromedio->hide();
    ui_->cbEtiquetaPromedio->hide();
    MostrarTipo(tipo);
    try {
        // Uses the fields remembered by AsignarGrafica, so a new type draws from the same labels
        // and values.
        grafica_->Regenerar(tipo, etiquetas_, valores_);
    } catch (const plataforma::Error&) {
        MensajeDlg(kMensajeErrorGenerarGrafica, {}, mtError, mbOK);
    }
}

void TFrmPropiedades::ChkPromedioClick() {
    if (!grafica_)
        return;
    // Qt changes the box before it emits clicked, so this is already the new state.
    const bool mostrar = ui_->chkPromedio->isChecked();
    ui_->LblEtiquetaPromedio->setVisible(mostrar);
    ui_->cbEtiquetaPromedio->setVisible(mostrar);
    grafica_->SetPromedio(mostrar);
}

void TFrmPropiedades::Ordenar(TOrdenGrafica orden) {
    if (!grafica_)
        return;
    // Caught here because an exception must not pass through Qt's signal delivery; the user gets a
    // fixed message in place of the error's own text.
    try {
        grafica_->SetOrden(orden);
    } catch (const plataforma::Error&) {
        MensajeDlg(kMensajeErrorOrdenarGrafica, {}, mtError, mbOK);
    }
}
