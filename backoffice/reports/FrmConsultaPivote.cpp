/*
 * Shows an in-memory table whose fields may differ from query to query, so the grid's columns are
 * derived from the table after each rebuild. The model stands between the two: the table is
 * detached before it is rebuilt or emptied, and attached again once the columns match it.
 */
#include "backoffice/reports/FrmConsultaPivote.h"

#include <QAction>
#include <QLayout>
#include <QMdiSubWindow>

TFrmConsultaPivote::TFrmConsultaPivote(const QString& titulo, const QString& verComo)
    : TFrmConsultaBase(titulo),
      grilla_(new TGrillaConsulta(this)) {
    grilla_->setObjectName(QStringLiteral("cxGridConsulta"));
    grilla_->setRootIsDecorated(false);
    PnlContenido()->layout()->addWidget(grilla_);
    grilla_->SetModelo(&modelo_);
    ConectarPopup(grilla_);

    MnuExportar()->setText(verComo);
    Atajo(MnuExportar(), QKeySequence(Qt::CTRL | Qt::Key_G));
    Atajo(MnuImprimir(), QKeySequence(Qt::CTRL | Qt::Key_I));
    for (QAction* a : {MnuVistaPreliminar(), MnuConfiguraciones()}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
}

TFrmConsultaPivote::~TFrmConsultaPivote() {
    // CdsConsulta and modelo_ are members and die before QWidget deletes the child grid, so the
    // grid must let go of the model first, and the model of the table.
    grilla_->SetModelo(nullptr);
    modelo_.SetDataSet(nullptr);
    VaciarConsulta(CdsConsulta);
}

void TFrmConsultaPivote::MostrarPivote(const QStringList& criterios, const std::vector<TColumnaPivote>& columnas,
                                       TOrdenTotales orden) {
    // Detached so that the model does not read the table while ArmarPivote replaces its fields and
    // rows.
    modelo_.SetDataSet(nullptr);
    ArmarPivote(CdsConsulta, criterios, columnas, orden);
    std::vector<TColumnaConsulta> vista;
    for (int i = 0; i < CdsConsulta.FieldCount(); ++i)
        vista.push_back({CdsConsulta.Fields(i).FieldName(), {}, {}, true});
    modelo_.SetColumnas(vista);
    modelo_.SetDataSet(&CdsConsulta);
    grilla_->AjustarColumnas();
}

void TFrmConsultaPivote::showEvent(QShowEvent* evento) {
    TFrmConsultaBase::showEvent(evento);
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->showMaximized();
}
