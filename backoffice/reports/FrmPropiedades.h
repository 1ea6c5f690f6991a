#pragma once
// TFrmPropiedades ("Propiedades"): the properties of a query screen's chart,
// acting on the screen's chart directly (closing keeps every change): its
// type ("Gráfica": Torta, Horizontal, Barras, Linea, Area), rebuilt over
// the same data set with the labels and values fields it had; the marks'
// style; the average line ("Mostrar Promedio", not for the pie) with its
// marks' style; the order of the points; the zoom ("+" 120 %, "-" 50 %)
// and "Limpiar", which undoes it. Qt Charts draws flat charts: there is no
// 3D effect or rotation to set.
#include "backoffice/reports/GraficaConsulta.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class TFrmPropiedades;
}

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

inline const QString kMensajeErrorGenerarGrafica =
    QStringLiteral("Ocurrio un error al generar la gráfica. Por favor intente de nuevo ");
inline const QString kMensajeErrorOrdenarGrafica =
    QStringLiteral("Ha surgido un error.Cierre la opcion e Intente de nuevo.");
inline const QString kMensajeErrorCambiarGrafica =
    QStringLiteral("Ha surgido un error al cambiar la gráfica. Intente de nuevo");

class TFrmPropiedades : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPropiedades(QWidget* propietario = nullptr);
    ~TFrmPropiedades() override;

    // Keeps the chart and its data set, selects the chart's type and keeps
    // its first series' labels and values fields. Raises plataforma::Error
    // when there is no chart.
    void AsignarGrafica(TGraficaConsulta* grafica, datos::TDataSet* ds);
    // The chosen type: the chart rebuilt (see TGraficaConsulta::Regenerar).
    void RegenerarGrafica();

    QComboBox* CbGrafica() const;
    QComboBox* CbEtiqueta() const;
    QComboBox* CbEtiquetaPromedio() const;
    QCheckBox* ChkPromedio() const;
    QLabel* LblCampos() const;
    QLabel* ImgMuestra() const;
    QRadioButton* RbResultado() const;
    QRadioButton* RbAscendente() const;
    QRadioButton* RbDescendente() const;
    QPushButton* BtnZoomMas() const;
    QPushButton* BtnZoomMenos() const;
    QPushButton* BtnLimpiar() const;
    QPushButton* BtnAceptar() const;
    const QString& CampoEtiquetas() const { return etiquetas_; }
    const QString& CampoValores() const { return valores_; }

private:
    void MostrarTipo(TTipoGrafica tipo);
    void ChkPromedioClick();
    void Ordenar(TOrdenGrafica orden);

    std::unique_ptr<Ui::TFrmPropiedades> ui_;
    QPointer<TGraficaConsulta> grafica_;
    datos::TDataSet* ds_ = nullptr;
    QString etiquetas_;
    QString valores_;
    bool asignando_ = false;
};
