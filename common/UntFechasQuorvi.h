#pragma once
// The date controls. Every date is a day number of the fourteen-period
// calendar (common/FncQuorvi.h), so a control offers the twelve months or the
// fourteen periods (MesesQuorvi).
//   TMesGrid          the month grid: 7 columns, a title row and six day rows;
//                     marks one character per day ("X" marked, blank not)
//   TCalendario       a panel with the month and year, previous and next
//                     buttons, an invert button and a TMesGrid
//   TCalendarioPopup  the drop-down window of a TCalendario
//   TSpedBotonPaint   the arrow button that opens it
//   TQvFecha          the compact date edit with a spin button and the drop-down
// Inputs outside the range or invalid parts are ignored: the date does not
// change and no message is shown.
#include "common/QvLabel.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

#include <functional>

class QLineEdit;
class QToolButton;

namespace datos {

enum TQvFechaEstilo { fqvDiaMesAno, fqvMesAno };
enum TQvTipoSeleccion { qtsNinguno, qtsSoloUno, qtsMultiple };
// Weekday of a grid column, 0 = Sunday.
using TDayOfWeek = int;

// The date range of a control: 1900 period 1 day 1 to 2999 period 14 day 31.
qint32 FechaMinimaQuorvi();
qint32 FechaMaximaQuorvi();

class TMesGrid : public QWidget {
    Q_OBJECT
public:
    explicit TMesGrid(QWidget* padre = nullptr);

    enum class Marca { Marcar, Desmarcar, Invertir };

    QColor ColorSeleccion() const { return colorSeleccion_; }
    void SetColorSeleccion(const QColor& c);
    QFont FuenteSeleccion() const { return fuenteSeleccion_; }
    void SetFuenteSeleccion(const QFont& f);
    QFont FuenteTitulo() const { return fuenteTitulo_; }
    void SetFuenteTitulo(const QFont& f);
    bool MesesQuorvi() const { return periodos_ == 14; }
    void SetMesesQuorvi(bool v);
    bool HabilitarInvertir() const { return habilitarInvertir_; }
    void SetHabilitarInvertir(bool v) { habilitarInvertir_ = v; }
    bool NombreDiaAbreviado() const { return abreviado_; }
    void SetNombreDiaAbreviado(bool v);
    bool MarcarGrupos() const { return marcarGrupos_; }
    void SetMarcarGrupos(bool v) { marcarGrupos_ = v; }
    TDayOfWeek InicioDeSemana() const { return inicioSemana_; }
    void SetInicioDeSemana(TDayOfWeek dia);
    bool UsarFechaActual() const { return usarFechaActual_; }
    void SetUsarFechaActual(bool v);
    Qt::Alignment AlineamientoHorz() const { return alineacionHorz_; }
    void SetAlineamientoHorz(Qt::Alignment a);
    Qt::Alignment AlineamientoVert() const { return alineacionVert_; }
    void SetAlineamientoVert(Qt::Alignment a);
    TQvTipoSeleccion TipoSeleccion() const { return tipoSeleccion_; }
    void SetTipoSeleccion(TQvTipoSeleccion t) { tipoSeleccion_ = t; }
    int GridLineWidth() const { return grosorLinea_; }
    void SetGridLineWidth(int v);

    qint32 Fecha() const { return fecha_; }
    qint32 FechaMinima() const { return minimo_; }
    qint32 FechaMaxima() const { return maximo_; }
    int PeriodosMostrados() const { return periodos_; }
    const QString& Marcas() const { return marcas_; }

    void IrAFecha(qint32 fecha);
    bool EstablecerRango(qint32 minimo, qint32 maximo);
    // 1 year, 2 period, 3 day of the shown date; -1 for any other part.
    int ParteFechaMes(int parte) const;
    void SetMarcas(const QString& marcas);
    void CambiarMes(int paso);
    // Marks of the days in a range of cells, as the user asks (the
    // selection type decides what counts).
    void MarcarCeldas(int columnaDesde, int filaDesde, int columnaHasta, int filaHasta, Marca marca);
    void MarcarPeriodo(Marca marca);

    // The day of a cell (0 when it holds none), and the cell of a day.
    int DiaDeCelda(int columna, int fila) const;
    QPoint CeldaDeDia(int dia) const;
    QRect RectanguloCelda(int columna, int fila) const;
    QString TituloColumna(int columna) const;
    // Offset of day 1: day d stands at column (d - offset) mod 7.
    int Desplazamiento() const { return desplazamiento_; }

    std::function<void(TMesGrid&)> OnCambioEnMarcas;
    std::function<void(TMesGrid&)> OnAntesDeCambiarMes;
    std::function<void(TMesGrid&)> OnDespuesDeCambiarMes;
    std::function<void(TMesGrid&, int, int, QRect, bool)> OnDibujarDia;
    std::function<void(TMesGrid&)> OnClick;
    std::function<void(TMesGrid&)> OnDblClick;
    std::function<void(TMesGrid&, int&, Qt::KeyboardModifiers)> OnKeyDown;

    QSize sizeHint() const override { return {210, 140}; }

protected:
    void paintEvent(QPaintEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;

private:
    void Distribuir();
    QPoint CeldaEn(const QPoint& p) const;
    qint32 Recortar(qint32 fecha) const;

    QColor colorSeleccion_ = Qt::cyan;
    QFont fuenteSeleccion_;
    QFont fuenteTitulo_;
    int periodos_ = 14;
    bool habilitarInvertir_ = true;
    bool abreviado_ = true;
    bool marcarGrupos_ = true;
    TDayOfWeek inicioSemana_ = 0;
    bool usarFechaActual_ = true;
    Qt::Alignment alineacionHorz_ = Qt::AlignHCenter;
    Qt::Alignment alineacionVert_ = Qt::AlignVCenter;
    TQvTipoSeleccion tipoSeleccion_ = qtsMultiple;
    int grosorLinea_ = 1;
    qint32 fecha_ = 0;
    qint32 minimo_;
    qint32 maximo_;
    QString marcas_;
    int desplazamiento_ = 0;
};

class TCalendario : public QFrame {
    Q_OBJECT
public:
    explicit TCalendario(QWidget* padre = nullptr);

    TMesGrid* Grilla() const { return grilla_; }
    TQvLabel* EtiquetaMes() const { return mes_; }
    TQvLabel* EtiquetaAno() const { return ano_; }
    QToolButton* BotonInvertir() const { return invertir_; }
    QToolButton* BotonAnterior() const { return anterior_; }
    QToolButton* BotonSiguiente() const { return siguiente_; }

    // Passed to the grid.
    int GridLineWidth() const { return grilla_->GridLineWidth(); }
    void SetGridLineWidth(int v) { grilla_->SetGridLineWidth(v); }
    QFont Fuente() const { return grilla_->font(); }
    void SetFuente(const QFont& f) { grilla_->setFont(f); }
    QFont FuenteSeleccion() const { return grilla_->FuenteSeleccion(); }
    void SetFuenteSeleccion(const QFont& f) { grilla_->SetFuenteSeleccion(f); }
    QFont FuenteTitulo() const { return grilla_->FuenteTitulo(); }
    void SetFuenteTitulo(const QFont& f) { grilla_->SetFuenteTitulo(f); }
    Qt::Alignment AlineamientoHorz() const { return grilla_->AlineamientoHorz(); }
    void SetAlineamientoHorz(Qt::Alignment a) { grilla_->SetAlineamientoHorz(a); }
    Qt::Alignment AlineamientoVert() const { return grilla_->AlineamientoVert(); }
    void SetAlineamientoVert(Qt::Alignment a) { grilla_->SetAlineamientoVert(a); }
    QColor ColorSeleccion() const { return grilla_->ColorSeleccion(); }
    void SetColorSeleccion(const QColor& c) { grilla_->SetColorSeleccion(c); }
    bool MesesQuorvi() const { return grilla_->MesesQuorvi(); }
    void SetMesesQuorvi(bool v);
    bool HabilitarInvertir() const { return grilla_->HabilitarInvertir(); }
    void SetHabilitarInvertir(bool v);
    bool NombreDiaAbreviado() const { return grilla_->NombreDiaAbreviado(); }
    void SetNombreDiaAbreviado(bool v) { grilla_->SetNombreDiaAbreviado(v); }
    TQvTipoSeleccion TipoSeleccion() const { return grilla_->TipoSeleccion(); }
    void SetTipoSeleccion(TQvTipoSeleccion t) { grilla_->SetTipoSeleccion(t); }
    bool MarcarGrupos() const { return grilla_->MarcarGrupos(); }
    void SetMarcarGrupos(bool v);
    QString MesHint() const;
    void SetMesHint(const QString& h);
    QString AnoHint() const;
    void SetAnoHint(const QString& h);

    void IrAFecha(qint32 fecha) { grilla_->IrAFecha(fecha); }
    bool EstablecerRango(qint32 minimo, qint32 maximo);
    int GetParteFecha(int parte) const { return grilla_->ParteFechaMes(parte); }
    void SetMarcas(const QString& marcas) { grilla_->SetMarcas(marcas); }
    // The marked days of the shown month: 31 characters, "X" at day d for a
    // marked day, blank elsewhere.
    QString GetMarcas() const { return grilla_->Marcas(); }
    qint32 Fecha() const { return grilla_->Fecha(); }
    qint32 FechaMinima() const { return grilla_->FechaMinima(); }
    qint32 FechaMaxima() const { return grilla_->FechaMaxima(); }

    std::function<void(TMesGrid&)> OnCambioEnMarcas;
    std::function<void(TMesGrid&)> OnAntesDeCambiarMes;
    std::function<void(TMesGrid&)> OnDespuesDeCambiarMes;
    std::function<void(TMesGrid&, int, int, QRect, bool)> OnDibujarDia;
    std::function<void(TQvLabel&, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnAnoMouseDown;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void Reubicar();
    void ActualizarEncabezado();
    void ActualizarInvertir();

    TMesGrid* grilla_;
    TQvLabel* mes_;
    QLabel* de_;
    TQvLabel* ano_;
    QToolButton* invertir_;
    QToolButton* anterior_;
    QToolButton* siguiente_;
};

// The drop-down calendar: Enter or a double click on a day chooses it,
// Escape closes without a choice, and so does losing the focus.
class TCalendarioPopup : public QFrame {
    Q_OBJECT
public:
    explicit TCalendarioPopup(QWidget* padre = nullptr);
    TCalendario* Calendario() const { return calendario_; }
    std::function<void(qint32)> OnElegir;
    std::function<void()> OnCerrar;

protected:
    void hideEvent(QHideEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Elegir();
    TCalendario* calendario_;
};

// The small button that draws a drop-down arrow: pushed while its calendar
// is open, dimmed when disabled.
class TSpedBotonPaint : public QAbstractButton {
    Q_OBJECT
public:
    explicit TSpedBotonPaint(QWidget* padre = nullptr);
    QSize sizeHint() const override { return {16, 19}; }

protected:
    void paintEvent(QPaintEvent* evento) override;
};

class TQvFecha : public QFrame {
    Q_OBJECT
public:
    explicit TQvFecha(QWidget* padre = nullptr);
    ~TQvFecha() override;

    qint32 Fecha() const { return fecha_; }
    void SetFecha(qint32 fecha);
    bool EstablecerRango(qint32 minimo, qint32 maximo);
    qint32 FechaMinima() const { return minimo_; }
    qint32 FechaMaxima() const { return maximo_; }
    // 1 year, 2 period, 3 day; -1 for any other part.
    int GetParteFecha(int parte) const;

    TQvFechaEstilo Estilo() const { return estilo_; }
    void SetEstilo(TQvFechaEstilo estilo);
    bool MesesQuorvi() const { return periodos_ == 14; }
    void SetMesesQuorvi(bool v);
    // 0 no date, 1 day, 2 period, 3 year.
    qint16 ElementoActivo() const { return elemento_; }
    void SetElementoActivo(qint16 elemento);
    bool Switch() const { return switch_; }
    void SetSwitch(bool v) { switch_ = v; }
    QColor Color() const;
    void SetColor(const QColor& c);

    QString Texto() const;
    QLineEdit* Edicion() const { return edicion_; }
    TSpedBotonPaint* BotonCalendario() const { return boton_; }
    TCalendarioPopup* Calendario() const { return popup_; }
    bool CalendarioAbierto() const;
    // Opens the drop-down when closed, closes it when open.
    void AlternarCalendario();

    void SpinArribaClick();
    void SpinAbajoClick();

    std::function<void(TQvFecha&)> OnChange;
    std::function<void(TQvFecha&)> OnEnter;
    std::function<void(TQvFecha&)> OnExit;
    std::function<void(TQvFecha&, int&, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(TQvFecha&, int&, Qt::KeyboardModifiers)> OnKeyUp;
    std::function<void(TQvFecha&, qint16&)> OnCambiarElementoActivo;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void Reconstruir();
    void SeleccionarElemento();
    void SumarElemento(int paso);
    void ElementoDePosicion(int posicion);
    void TeclaAbajo(QKeyEvent* e);
    void Caracter(QChar c);
    void Reubicar();
    qint32 Recortar(qint32 fecha) const;

    QFrame* interior_;
    QLineEdit* edicion_;
    QToolButton* arriba_;
    QToolButton* abajo_;
    TSpedBotonPaint* boton_;
    TCalendarioPopup* popup_;
    TQvFechaEstilo estilo_ = fqvDiaMesAno;
    int periodos_ = 14;
    qint16 elemento_ = 1;
    bool switch_ = false;
    qint32 fecha_;
    qint32 minimo_;
    qint32 maximo_;
    qint64 cierrePopup_ = 0;
};

}  // namespace datos
