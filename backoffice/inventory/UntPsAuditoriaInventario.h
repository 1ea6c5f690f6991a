#pragma once
// The two inventory audits, read-only lists on the query grid
// (TGrillaConsulta) with the popup "Vista previa" (the report preview) and
// "Imprimir" (after the printer's dialog), both under the store's two-line
// heading:
//   - TFrmPsAuditoriaDocInventario ("Auditoria de documentos de inventario",
//     option 1247): the annulled, deleted and modified documents
//     (BORRADO_ANULADO), also those of a user deleted since; the popup only
//     with rows; Escape closes it;
//   - TFrmPsAuditoriaExistencias ("Auditoria control de existencias", option
//     1248): the changes of the store's stock-control switch.
// Both read as they open, in a read-only transaction of their own
// (backoffice/inventory/AuditoriasInventario.h).
#include "backoffice/reports/GrillaConsulta.h"
#include "backoffice/reports/ModeloConsulta.h"
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class TFrmPreviewQuorvi;

namespace Ui {
class TFrmPsAuditoriaInventario;
}

class TFrmPsAuditoriaInventario : public QWidget {
    Q_OBJECT
public:
    ~TFrmPsAuditoriaInventario() override;

    TGrillaConsulta* ViewAuditoria() const;
    TModeloConsulta& Modelo() { return modelo_; }
    datos::TClientDataSet& CdsAuditoria() { return filas_; }
    QMenu* PumAuditoria() const { return popup_; }
    QAction* MnuVistaPrevia() const { return mnuVistaPrevia_; }
    QAction* MnuImprimir() const { return mnuImprimir_; }
    // The last preview opened (null when closed or none).
    TFrmPreviewQuorvi* UltimaVistaPrevia() const { return vista_; }

    void MnuVistaPreviaClick();
    void MnuImprimirClick();
    void Cerrar();

protected:
    TFrmPsAuditoriaInventario(const QString& titulo, bool conEscape, bool itemsConFilas);
    // The subclass's read and columns, called once from its constructor.
    void Cargar(const std::function<void(fb::Transaction&, datos::TClientDataSet&)>& leer,
                const std::vector<TColumnaConsulta>& columnas);
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QString TituloImpresion() const;

    std::unique_ptr<Ui::TFrmPsAuditoriaInventario> ui_;
    datos::TClientDataSet filas_;
    TModeloConsulta modelo_;
    QMenu* popup_ = nullptr;
    QAction* mnuVistaPrevia_ = nullptr;
    QAction* mnuImprimir_ = nullptr;
    QPointer<TFrmPreviewQuorvi> vista_;
    bool conEscape_;
    bool itemsConFilas_;
};

class TFrmPsAuditoriaDocInventario : public TFrmPsAuditoriaInventario {
    Q_OBJECT
public:
    TFrmPsAuditoriaDocInventario();
};

class TFrmPsAuditoriaExistencias : public TFrmPsAuditoriaInventario {
    Q_OBJECT
public:
    TFrmPsAuditoriaExistencias();
};
