#pragma once
// TFrmPsConVentasConceptos ("Estadísticas de ventas por almacén", option
// 234): the 15 figures of the store's invoices, one column per chosen day,
// week, fortnight, month or year, then TOTAL and PROMEDIO. The periods are
// chosen in the day calendar (its marks), the week calendar (a click picks
// the week from Sunday to Saturday, a double click lists it) or the period
// tree (years, months, fortnights, ticked); the list "Fechas seleccionadas"
// holds them in the order they are queried. The data is
// LeerEstadisticasPorAlmacen's (backoffice/reports/EstadisticasVentas.h) for
// the store of the store database.
#include "backoffice/reports/FrmConsultaPivote.h"

#include <memory>

class QAction;
class QButtonGroup;
class QCalendarWidget;
class QListWidget;
class QStackedWidget;
class TQvcxDBTreeList;
namespace datos {
class TCalendario;
}

namespace Ui {
class TFrmPsConVentasConceptos;
}

class TFrmPsConVentasConceptos : public TFrmConsultaPivote {
    Q_OBJECT
public:
    TFrmPsConVentasConceptos();
    ~TFrmPsConVentasConceptos() override;

    // The period tree's rows (CODIGO, PADRE, TEXTO, FECHAINICIO, FECHAFINAL).
    datos::TClientDataSet ClientDataSet1;

    TPeriodoEstadistica Periodo() const { return periodo_; }
    QButtonGroup* RdgPeriodo() const { return rdgPeriodo_; }
    QStackedWidget* PgcPeriodos() const;
    datos::TCalendario* Calendario1() const;
    QCalendarWidget* MonthCalendar2() const;
    TQvcxDBTreeList* TrlPeriodos() const;
    QListWidget* CxListBox1() const;
    QAction* MnuEliminar() const { return mnuEliminar_; }
    // The week the week calendar shows picked.
    const TRangoFechas& SemanaElegida() const { return semana_; }

    // Choosing an option of the radio group.
    void RdgPeriodoClick(TPeriodoEstadistica periodo);
    // The week calendar: a click picks the day's week, a double click lists it.
    void MonthCalendar2Click(const QDate& dia);
    void MonthCalendar2DblClick(const QDate& dia);
    // "Eliminar": the current entry out of the list, its day unmarked or its
    // fortnight or month unticked.
    void MnuEliminarClick();

protected:
    bool AntesDeConsultar() override;
    void EjecutarConsultas(fb::Transaction& tr) override;
    QString TituloImpresion() const override { return QStringLiteral("Consulta detalle"); }
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void ListarDias();
    void ListarNodos();
    void MarcarSemana();
    void ArmarArbol();
    void VaciarPivote();
    void ActualizarConsultar();

    std::unique_ptr<Ui::TFrmPsConVentasConceptos> ui_;
    QWidget* partes_ = nullptr;
    QButtonGroup* rdgPeriodo_ = nullptr;
    QAction* mnuEliminar_ = nullptr;
    TPeriodoEstadistica periodo_ = TPeriodoEstadistica::Dias;
    TRangoFechas semana_;
    bool listando_ = false;
};

extern TFrmPsConVentasConceptos* FrmPsConVentasConceptos;
