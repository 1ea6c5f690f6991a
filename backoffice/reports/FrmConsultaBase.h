#pragma once
// TFrmConsultaBase: what every query screen of the back office is built on.
//   - The left panel: the dates "Desde" and "Hasta" (today when the screen
//     opens), the screen's own filters below them, and "Consultar". A query
//     folds the panel away; the thin button beside it shows or hides it.
//   - "Consultar": "Desde" after "Hasta" gives the date message and queries
//     nothing (unless the screen takes any range), and so does a screen's own
//     check that fails (AntesDeConsultar); otherwise the wait cursor and a
//     busy progress bar (or one by
//     steps when the screen tells them) while the screen's queries run in a
//     read-only transaction of its own (TTransaccionPantalla). A query that
//     fails shows the engine's message and the screen stays open.
//   - The grid's popup: "Exportar" (ExportarGrilla), "Vista preliminar" (the
//     grid's pages in the report preview), "Imprimir" (the printer's dialog,
//     then the grid headed by the store's two-line heading and the screen's
//     print title) and "Configuraciones ..." (TFrmConfiguracion::Defectos,
//     mode "C", with the screen's view names); the screen adds its own items.
//   - The user's default layout of the views (saved through the dialog or
//     Defectos "S") is applied as the screen opens (Defectos "E").
//   - Escape closes the screen (with its MDI window), also from a date field
//     or a grid.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/reports/ConsultaBase.h"
#include "backoffice/reports/GrillaConsulta.h"
#include "common/FncQuorvi.h"
#include "printing/ImpresionGrilla.h"
#include "printing/UntPsPreviewInformes.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QDateEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class TQVChComboBox;

namespace Ui {
class TFrmConsultaBase;
}

class TFrmConsultaBase : public QWidget {
    Q_OBJECT
public:
    ~TFrmConsultaBase() override;

    QDateEdit* CxFechaInicio() const;
    QDateEdit* CxFechaFinal() const;
    QPushButton* CxBtnConsultar() const;
    QWidget* PnlIzquierdo() const;
    QWidget* PnlFechas() const;
    QWidget* PnlFiltros() const;
    QWidget* PnlContenido() const;
    QToolButton* BtnPanel() const;
    QProgressBar* PrbConsulta() const;
    QMenu* PumConsulta() const { return pumConsulta_; }
    QAction* MnuExportar() const { return mnuExportar_; }
    QAction* MnuVistaPreliminar() const { return mnuVistaPreliminar_; }
    QAction* MnuImprimir() const { return mnuImprimir_; }
    QAction* MnuConfiguraciones() const { return mnuConfiguraciones_; }

    // The screen's read-only transaction (made on first use). Raises
    // fb::Error when the store cannot be reached.
    TTransaccionPantalla& Datos();
    // Whether a query has run since the screen opened.
    bool Consultado() const { return consultado_; }
    // The prerequisites failed: the screen is closing itself.
    bool Rechazada() const { return rechazada_; }
    // The left panel shown or folded.
    void MostrarPanel(bool mostrar);
    bool PanelVisible() const;
    // The last preview this screen opened (null when closed or none).
    TFrmPreviewQuorvi* UltimaVistaPreliminar() const { return vistaPreliminar_; }

    void cxBtnConsultarClick();
    void MnuExportarClick();
    void MnuVistaPreliminarClick();
    void MnuImprimirClick();
    void MnuConfiguracionesClick();
    // Closes the screen (with its MDI window).
    void Cerrar();

protected:
    TFrmConsultaBase(const QString& titulo, QWidget* padre = nullptr);

    // The screen's own checks before a query, with their messages; false
    // queries nothing (the panel stays).
    virtual bool AntesDeConsultar() { return true; }
    // The screen's reads, in its read-only transaction; what they raise
    // reaches the user as a message.
    virtual void EjecutarConsultas(fb::Transaction& tr) = 0;
    // After the reads (cursor still busy): views, fits, charts.
    virtual void DespuesDeConsultar() {}
    // The grid the popup acts on.
    virtual TGrillaConsulta* GrillaActiva() const = 0;
    // The title under the store heading of a printed or previewed grid.
    virtual QString TituloImpresion() const { return windowTitle(); }
    // The view names the saved layouts keep.
    virtual QStringList VistasGuardadas() const { return {}; }
    // Whether "Consultar" refuses "Desde" after "Hasta" (on at first), and
    // the type of its message (information at first).
    void SetComprobacionFechas(bool comprobar, int tipoMensaje = mtInformation);
    // The steps of a query whose length is known (0: busy bar).
    void ProgresoPasos(int pasos);
    void Progreso(int paso);
    // Shows the information message and closes the screen (a failed prerequisite).
    void Rechazar(const QString& mensaje);
    // The stores of code above 0 into a store check list (codes in Items,
    // descriptions in ItemsLista, table order), the first current and
    // marked. Without any, or when they cannot be read, the screen says so
    // and closes (Rechazar): false.
    bool LlenarAlmacenes(TQVChComboBox& lista);
    // Runs fn under the wait cursor and shows what it raises; false then.
    bool Proteger(const std::function<void()>& fn);
    // The user's default layout of VistasGuardadas (Defectos "E"), as the screen opens.
    void CargarDefectos();
    // Prints or previews a grid under the heading and a title.
    void ImprimirGrilla(QAbstractItemView* grilla, const QString& titulo,
                        const std::vector<impresion::TAnexoImpresion>& anexos = {});
    void VistaPreliminar(QAbstractItemView* grilla, const QString& titulo,
                         const std::vector<impresion::TAnexoImpresion>& anexos = {});
    // Opens the popup over a grid (each screen's grids call it).
    void ConectarPopup(QAbstractItemView* grilla);
    // A popup item's keys, heard anywhere on the screen.
    void Atajo(QAction* accion, const QKeySequence& teclas);

    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmConsultaBase> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    QMenu* pumConsulta_ = nullptr;
    QAction *mnuExportar_ = nullptr, *mnuVistaPreliminar_ = nullptr, *mnuImprimir_ = nullptr,
            *mnuConfiguraciones_ = nullptr;
    QPointer<TFrmPreviewQuorvi> vistaPreliminar_;
    bool consultado_ = false;
    bool rechazada_ = false;
    bool comprobarFechas_ = true;
    int tipoMensajeFechas_ = mtInformation;
};
