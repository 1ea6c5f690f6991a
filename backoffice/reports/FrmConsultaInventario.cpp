/*
 * Keeps a screen's grids in grillas_, filled by Colocar, and fits them on show, on window
 * activation and after a query. The order matters: the first grid takes the focus and is the
 * popup's fallback. LeerAjustes has to run before OcultarCostos, because costos_ starts true and
 * would leave the columns visible.
 */
#include "backoffice/reports/FrmConsultaInventario.h"

#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/RutinasCartilla.h"

#include <QLayout>
#include <QMdiSubWindow>
#include <QShowEvent>

void AgregarCaracteristicas(std::vector<TColumnaConsulta>& columnas, const QString& prefijo) {
    for (int i = 1; i <= 10; ++i)
        columnas.push_back(
            ColumnaConsulta(prefijo + QStringLiteral("CAR%1").arg(i), QStringLiteral("CARACT. %1").arg(i), false));
}

TFrmConsultaInventario::TFrmConsultaInventario(const QString& titulo) : TFrmConsultaBase(titulo) {
    SetComprobacionFechas(true, mtError);
}

void TFrmConsultaInventario::Colocar(QWidget* contenido, std::initializer_list<TGrillaConsulta*> grillas) {
    PnlContenido()->layout()->addWidget(contenido);
    for (TGrillaConsulta* g : grillas) {
        grillas_.push_back(g);
        ConectarPopup(g);
    }
}

bool TFrmConsultaInventario::LeerAjustes() {
    try {
        fb::Transaction& tr = Datos().Transaccion();
        formatos_ = LeerFormatosInventario(tr);
        costos_ = MostrarCostosInventario(tr, UsuarioSystema.Codigo);
        return true;
    } catch (const plataforma::Error& e) {
        Rechazar(e.Mensaje());
        return false;
    }
}

void TFrmConsultaInventario::OcultarCostos(TModeloConsulta& modelo, const QStringList& campos) {
    if (costos_)
        return;
    // This is a copy; the changes reach the model through SetColumnas. Field names match whatever
    // their case.
    std::vector<TColumnaConsulta> columnas = modelo.Columnas();
    for (TColumnaConsulta& c : columnas)
        if (campos.contains(c.Campo, Qt::CaseInsensitive)) {
            c.Visible = false;
            c.Personalizable = false;
        }
    modelo.SetColumnas(columnas);
}

TGrillaConsulta* TFrmConsultaInventario::GrillaActiva() const {
    // The focused grid wins, else the first one; null, with no grids, makes the popup handlers do
    // nothing.
    for (TGrillaConsulta* g : grillas_)
        if (g->hasFocus())
            return g;
    return grillas_.empty() ? nullptr : grillas_.front();
}

void TFrmConsultaInventario::AjustarVistas() {
    for (TGrillaConsulta* g : grillas_)
        g->AjustarColumnas();
}

void TFrmConsultaInventario::DespuesDeConsultar() {
    if (!grillas_.empty())
        grillas_.front()->setFocus();
    AjustarVistas();
}

void TFrmConsultaInventario::showEvent(QShowEvent* evento) {
    TFrmConsultaBase::showEvent(evento);
    AjustarVistas();
    auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!ventana)
        return;
    ventana->showMaximized();
    // A screen can be shown many times, and without the flag each show would add a connection and
    // one more fit per activation. It is done here, not in the constructor, because the MDI window
    // becomes the parent later.
    if (!conectada_) {
        conectada_ = true;
        connect(ventana, &QMdiSubWindow::aboutToActivate, this, &TFrmConsultaInventario::AjustarVistas);
    }
}
